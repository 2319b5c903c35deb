// Where the sheet's rows stand in the properties group: the names the
// window gives each heading and value field, the row's column (0 on the
// left) and its top, in layout units inside the group; in the sheet's order.
#pragma once

#include <array>
#include <string_view>

#include "PropertySheet.h"

namespace katalog::window {

struct TSheetPlace {
    std::string_view HeadingName;
    std::string_view ValueFieldName;
    int Column;
    int Top;
};

// clang-format off
inline constexpr std::array<TSheetPlace, PropertyCount> SheetPlaces{{
    {"HeadEnvironment", "StaticText10", 0, 30},
    {"HeadWidth", "StaticText11", 0, 49},
    {"HeadHeight", "StaticText12", 0, 69},
    {"HeadBasicColor", "StaticText13", 0, 89},
    {"HeadNumberOfColors", "StaticText14", 0, 108},
    {"HeadXPoints", "StaticText15", 0, 128},
    {"HeadYPoints", "StaticText16", 0, 148},
    {"HeadTotalNumberPoints", "StaticText17", 0, 167},
    {"HeadPointsDistance", "StaticText18", 0, 187},
    {"HeadLEDPoint", "StaticText28", 1, 30},
    {"HeadLuminous", "StaticText29", 1, 49},
    {"HeadFullViewAngle", "StaticText30", 1, 69},
    {"HeadPrograming", "StaticText31", 1, 89},
    {"HeadNumberOfFonts", "StaticText32", 1, 108},
    {"HeadSourceForPanel", "StaticText33", 1, 128},
    {"HeadSourceForAdapter", "StaticText34", 1, 148},
    {"HeadCover", "StaticText35", 1, 167},
    {"HeadWeight", "StaticText36", 1, 187},
}};
// clang-format on

}  // namespace katalog::window
