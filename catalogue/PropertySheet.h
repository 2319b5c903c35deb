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

// One row of the sheet: its heading, the value field beside it and the
// names the window gives both, where the value's text comes from and the
// unit after it, and the row's place in the layout (its column, 0 on the
// left, and its top, in layout units inside the properties group).
struct TSheetRow {
    std::string_view Heading;
    std::string_view HeadingName;
    std::string_view ValueFieldName;
    void (*AppendText)(const TPanelType& type, std::string& into);
    std::string_view Unit;
    int Column;
    int Top;
};

// Left column top to bottom, then the right column.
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
