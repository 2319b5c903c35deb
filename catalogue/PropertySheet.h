// The texts of the properties group for one panel type, and the rows of
// the sheet they fill.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "PanelType.h"

namespace katalog {

inline constexpr std::size_t PropertyCount = 18;

// One row of the sheet: its heading, where the value's text comes from and
// the unit after it.
struct TSheetRow {
    std::string_view Heading;
    void (*AppendText)(const TPanelType& type, std::string& into);
    std::string_view Unit;
};

// The sheet's two columns, half the rows each: the left column top to
// bottom, then the right column.
extern const std::array<TSheetRow, PropertyCount> SheetRows;

struct TPropertySheet {
    std::array<std::string, PropertyCount> Values;  // in SheetRows order
    std::string Caption;

    bool operator==(const TPropertySheet&) const = default;
};

inline constexpr std::string_view NoneText = "(none)";

// The basic colour of a name with none of "R", "C", "F" is "(none)", so the
// field never goes on showing another type's colour.
TPropertySheet PropertySheet(const TPanelType& type);
// The same into a sheet of earlier values, whose memory it reuses.
void FillPropertySheet(const TPanelType& type, TPropertySheet& sheet);
TPropertySheet NoneSheet();

}  // namespace katalog
