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
