// Where the sheet's rows stand in the properties group, each by the field
// of its property: the names the window gives its heading and value field,
// its column (0 on the left) and its top, in layout units inside the group.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "Properties.h"

namespace katalog::window {

struct TSheetPlace {
    std::string_view Field;
    std::string_view HeadingName;
    std::string_view ValueFieldName;
    int Column;
    int Top;
};

// clang-format off
inline constexpr std::array<TSheetPlace, PropertyCount> SheetPlaces{{
    {"Environment", "HeadEnvironment", "StaticText10", 0, 30},
    {"Width", "HeadWidth", "StaticText11", 0, 49},
    {"Height", "HeadHeight", "StaticText12", 0, 69},
    {"BasicColor", "HeadBasicColor", "StaticText13", 0, 89},
    {"NumberOfColors", "HeadNumberOfColors", "StaticText14", 0, 108},
    {"XPoints", "HeadXPoints", "StaticText15", 0, 128},
    {"YPoints", "HeadYPoints", "StaticText16", 0, 148},
    {"TotalNumberPoints", "HeadTotalNumberPoints", "StaticText17", 0, 167},
    {"PointsDistance", "HeadPointsDistance", "StaticText18", 0, 187},
    {"LEDPoint", "HeadLEDPoint", "StaticText28", 1, 30},
    {"Luminous", "HeadLuminous", "StaticText29", 1, 49},
    {"FullViewAngle", "HeadFullViewAngle", "StaticText30", 1, 69},
    {"Programing", "HeadPrograming", "StaticText31", 1, 89},
    {"NumberOfFonts", "HeadNumberOfFonts", "StaticText32", 1, 108},
    {"SourceForPanel", "HeadSourceForPanel", "StaticText33", 1, 128},
    {"SourceForAdapter", "HeadSourceForAdapter", "StaticText34", 1, 148},
    {"Cover", "HeadCover", "StaticText35", 1, 167},
    {"Weight", "HeadWeight", "StaticText36", 1, 187},
}};
// clang-format on

// The place of the sheet's row, found by its property's field.
constexpr const TSheetPlace& SheetPlaceOf(std::size_t row) {
    for (const TSheetPlace& place : SheetPlaces) {
        if (place.Field == SheetProperty(row).Field) {
            return place;
        }
    }
    throw "a row of the sheet has no place";
}

// Every row of the sheet has its place.
static_assert([] {
    for (std::size_t row = 0; row < PropertyCount; ++row) {
        SheetPlaceOf(row);
    }
    return true;
}());

}  // namespace katalog::window
