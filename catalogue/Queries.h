// The listing queries over the catalogue file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "PanelType.h"

namespace katalog {

// Empty text or 0 means "any".
struct SearchCriteria {
    std::string ColorCode;
    std::string Brightness;
    std::int32_t XPointsFilter = 0;
    std::int32_t YPointsFilter = 0;

    bool operator==(const SearchCriteria&) const = default;
};

// Receives the listed names one by one.
using NameSink = std::function<void(const std::string& name)>;

// "HIGH" when the name holds a capital "H", else "LOW".
std::string_view BrightnessClass(std::string_view name);

// Each runs one complete scan of CatalogFileName and delivers names in file
// order, duplicates included, without emptying the sink first. A failure
// ends the scan; names delivered before it stay delivered.
void LoadAllTypes(const NameSink& sink);
void SearchTypes(const SearchCriteria& criteria, const NameSink& sink);

// The same names, decoded on the scan's reading threads a block of records
// at a time: each block's names go, in file order, to the collector of the
// block's slot on a reading thread, and the slot is then taken on the
// calling thread, the blocks in file order. A large catalogue is scanned on
// several cores this way; a small one all on the calling thread.
class TNameBlocks {
public:
    virtual ~TNameBlocks() = default;
    // Before the scan: the slots are 0 up to count - 1.
    virtual void MakeSlots(std::size_t count) = 0;
    // On a reading thread; a slot is only ever used by one thread at a time.
    virtual void Add(std::size_t slot, std::string_view name) = 0;
    // On the calling thread: every name added to the slot since it was
    // last taken, which come next in file order.
    virtual void Take(std::size_t slot) = 0;
};
void LoadAllTypes(TNameBlocks& names);
void SearchTypes(const SearchCriteria& criteria, TNameBlocks& names);

// How many types each of the window's choices would list alone, in the
// order of Choices.h; one scan.
struct TFacetCounts {
    std::array<std::size_t, 6> Color{};
    std::array<std::size_t, 4> XPoints{};
    std::array<std::size_t, 16> YPoints{};
};
TFacetCounts CountFacets();

// Tests records for a Name equal to the given one, on the stored bytes where
// the name can be written in the code page (the code page maps bytes to
// characters one to one), else on the decoded name.
class TNameTest {
public:
    explicit TNameTest(std::string_view name);
    bool Matches(const unsigned char* record);

private:
    std::string name_;
    std::string stored_;
    bool storable_ = false;
    std::string decoded_;
};

// The first record, in file order, whose Name equals name exactly.
std::optional<TPanelType> FindFirstType(std::string_view name);

}  // namespace katalog
