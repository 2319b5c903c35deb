// Natural order, as the table sorts names and texts: runs of digits
// compare as the numbers they write, the other characters with letter case
// ignored (C80x10 before C112x40).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace katalog {

// Negative, 0 or positive.
int CompareNaturally(std::string_view left, std::string_view right);

// The bytes whose order is the natural order of the text: compared as
// bytes, two keys order as CompareNaturally orders their texts.
std::string NaturalKey(std::string_view text);
// The same key's first room bytes into into; how long the whole key is.
std::size_t NaturalKeyInto(std::string_view text, char* into, std::size_t room);

// The items 0 to count - 1 in the natural order of their texts, on all
// cores, and at each place whether its text sorts as equal to the one
// before; among equals, in their own order. textOf(i) is item i's text,
// asked from any thread.
struct TNaturalOrder {
    std::vector<std::uint32_t> Order;
    std::vector<bool> Ties;
};
TNaturalOrder OrderNaturally(std::size_t count,
                             const std::function<std::string_view(std::size_t)>& textOf);

// The memory an order's sort takes, 80 bytes an item, kept for the next
// order: where several large orders follow one another, each would
// otherwise have its pages touched anew, a seventh of the order's time.
class TNaturalOrderRoom {
public:
    TNaturalOrderRoom();
    ~TNaturalOrderRoom();
    TNaturalOrderRoom(const TNaturalOrderRoom&) = delete;
    TNaturalOrderRoom& operator=(const TNaturalOrderRoom&) = delete;

private:
    friend TNaturalOrder OrderNaturally(std::size_t,
                                        const std::function<std::string_view(std::size_t)>&,
                                        TNaturalOrderRoom&);
    struct TKeys;
    std::unique_ptr<TKeys> keys_;
};
// The same in the room given, which keeps it.
TNaturalOrder OrderNaturally(std::size_t count,
                             const std::function<std::string_view(std::size_t)>& textOf,
                             TNaturalOrderRoom& room);

}  // namespace katalog
