// The texts of the properties group for one panel type: a value for each
// property the property table puts on the sheet, and the group's caption.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "PanelType.h"
#include "Properties.h"

namespace katalog {

struct TPropertySheet {
    std::array<std::string, PropertyCount> Values;  // in the sheet's order
    std::string Caption;

    bool operator==(const TPropertySheet&) const = default;
};

// A row's heading as the sheet shows it: "Width:".
std::string SheetHeading(std::size_t row);

// The group's caption for a type of this name: a space, the name, a space.
std::string CaptionOf(std::string_view name);

// A row's text: the property's value, then its unit.
std::string SheetText(const TPanelType& type, std::size_t row);

TPropertySheet PropertySheet(const TPanelType& type);
// The same into a sheet of earlier values, whose memory it reuses.
void FillPropertySheet(const TPanelType& type, TPropertySheet& sheet);
TPropertySheet NoneSheet();

}  // namespace katalog
