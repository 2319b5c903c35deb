// The texts of the properties group for one panel type.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "PanelType.h"

namespace katalog {

inline constexpr std::size_t PropertyCount = 18;

// One row of the sheet: the value field's name and the heading beside it.
struct PropertyField {
    std::string_view ValueFieldName;
    std::string_view Heading;
};

// Left column top to bottom, then the right column.
inline constexpr std::array<PropertyField, PropertyCount> PropertyFields{{
    {"StaticText10", "Environment:"},
    {"StaticText11", "Width:"},
    {"StaticText12", "Height:"},
    {"StaticText13", "Basic Color:"},
    {"StaticText14", "Number of Colors:"},
    {"StaticText15", "X - Points:"},
    {"StaticText16", "Y - Points:"},
    {"StaticText17", "Total Number Points:"},
    {"StaticText18", "Points Distance:"},
    {"StaticText28", "LED / Point [R-G-B]:"},
    {"StaticText29", "Luminous LED [R-G-B]:"},
    {"StaticText30", "Full View Angle:"},
    {"StaticText31", "Programing:"},
    {"StaticText32", "Number of Fonts:"},
    {"StaticText33", "Source for Panel:"},
    {"StaticText34", "Source for Adapter:"},
    {"StaticText35", "Cover:"},
    {"StaticText36", "Weight:"},
}};

inline constexpr std::size_t BasicColorIndex = 3;

struct TPropertySheet {
    std::array<std::string, PropertyCount> Values;  // in PropertyFields order
    std::string Caption;

    bool operator==(const TPropertySheet&) const = default;
};

inline constexpr std::string_view NoneText = "(none)";

// The basic colour of a name with none of "R", "C", "F" is "(none)", so the
// field never goes on showing another type's colour.
TPropertySheet PropertySheet(const TPanelType& type);
TPropertySheet NoneSheet();

}  // namespace katalog
