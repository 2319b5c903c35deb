// Type names gathered for a sorted list, as the window lists them and the
// web page does: UTF-8 in one block of text, each name with the number of
// the record it was listed from and a key that settles most comparisons of
// the sort, so that a large catalogue costs little memory and sorts fast
// on all cores.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "LargeAllocator.h"
#include "Letters.h"

namespace katalog {

class TNameBatch {
public:
    // The most text a batch holds: its entries give their place in it in
    // 32 bits. A name beyond it is refused, with std::length_error.
    static constexpr std::size_t DefaultTextLimit = 0xFFFFFFFFu;
    TNameBatch() = default;
    explicit TNameBatch(std::size_t textLimit) : textLimit_(textLimit) {}

    // A record's number where a name has none ("(none)", which names no type).
    static constexpr std::uint32_t NoRecord = 0xFFFFFFFFu;

    void Add(std::string_view name, std::uint32_t record = NoRecord);
    // Adds every name of another batch, after those here, their records'
    // numbers after recordsBefore; all of them, or where that fails, none.
    void Add(const TNameBatch& names, std::uint32_t recordsBefore = 0);
    // Empties the batch, keeping its memory.
    void Clear();
    // Room for this many names without moving, most of them of ASCII.
    void Reserve(std::size_t names);
    // Room for so many names more, of so many bytes in all: after it, adding
    // them fails at nothing.
    void ReserveMore(std::size_t names, std::size_t textBytes);

    std::size_t Count() const { return entries_.size(); }
    std::string_view View(std::size_t index) const { return ViewOf(entries_[index]); }
    // The number of the record the name at index was listed from.
    std::uint32_t RecordOf(std::size_t index) const { return entries_[index].Record; }
    // Where the name at index begins in the text: the names are in the order
    // they were added in by this.
    std::size_t TextOffset(std::size_t index) const { return entries_[index].Offset; }
    std::size_t TextSize() const { return text_.size(); }

    // Sorts the names in ascending order with letter case ignored, equal
    // names in the order they were added: in place, on all cores.
    void Sort();
    // The sort in two steps: SortLeading puts the least `count` names first,
    // in the order Sort gives them, and leaves the others after them in
    // some order; SortFrom(count) then sorts those, which makes the order
    // Sort's. The first names of a long list are shown while the rest wait.
    // SortFrom fails at nothing: where the sort on all cores cannot be
    // had, this thread sorts alone.
    void SortLeading(std::size_t count);
    void SortFrom(std::size_t first) noexcept;
    // Adds another batch's names, sorted already, at their sorted places:
    // room for them made first, so that a failure leaves this as it was.
    void MergeSorted(const TNameBatch& sorted);
    // Where a name would go in the sorted names: after those equal to it.
    std::size_t PlaceOf(std::string_view name) const;
    // Puts the name at place in the names.
    void InsertAt(std::size_t place, std::string_view name, std::uint32_t record = NoRecord);

private:
    // The first sixteen bytes folded to lower case, big-endian in two halves.
    static constexpr std::size_t KeyBytes = 16;
    struct TEntry {
        std::uint64_t Key[2];
        std::uint32_t Offset;  // in the text; also the order of arrival
        std::uint32_t Record;
        std::uint16_t Length;
        std::uint8_t KeyLength;  // how many leading bytes of the key are ASCII
    };
    static TEntry EntryOf(std::string_view name, std::size_t offset, std::uint32_t record);
    void CheckRoom(std::size_t more) const;
    std::string_view ViewOf(const TEntry& entry) const {
        return {text_.data() + entry.Offset, entry.Length};
    }
    // Most comparisons end at the first differing byte of the keys, where
    // both names are still ASCII; the rest compare the names themselves.
    bool Less(const TEntry& left, const TEntry& right) const {
        const unsigned known = std::min(left.KeyLength, right.KeyLength);
        for (unsigned half = 0; half < 2; ++half) {
            if (const std::uint64_t differ = left.Key[half] ^ right.Key[half]; differ != 0) {
                if (8 * half + static_cast<unsigned>(std::countl_zero(differ)) / 8 < known) {
                    return left.Key[half] < right.Key[half];
                }
                break;
            }
        }
        return LessBeyondKeys(left, right);
    }
    [[gnu::noinline]] bool LessBeyondKeys(const TEntry& left, const TEntry& right) const;

    std::size_t textLimit_ = DefaultTextLimit;
    TLargeString text_;
    TLargeVector<TEntry> entries_;
};

// The names of the records a listing left out where their points alone
// may have left them out, as a filter of their hashes: "no" is sure, "yes"
// may be wrong, a few times in a hundred. A listing by points across or
// down can then tell whether a name it lists may stand earlier in the file,
// unlisted.
class TLeftOutNames {
public:
    // Room to tell so many names apart.
    void Reserve(std::size_t names);
    void Add(std::uint64_t hash);
    bool MayHold(std::string_view name) const;
    bool Empty() const { return bits_.empty(); }
    void Clear() { bits_.clear(); }
    static std::uint64_t HashOf(std::string_view name);

private:
    std::vector<std::uint64_t> bits_;
};

}  // namespace katalog
