#include "PropertySheet.h"

#include "Letters.h"

namespace katalog {

const std::array<TSheetRow, PropertyCount> SheetRows{{
    {"Environment:", "HeadEnvironment", "StaticText10",
     [](const TPanelType& type) {
         return std::string(IsInterior(type.Name) ? "interior" : "exterior");
     },
     "", 0, 30},
    {"Width:", "HeadWidth", "StaticText11",
     [](const TPanelType& type) { return std::to_string(type.Width); }, " mm", 0, 49},
    {"Height:", "HeadHeight", "StaticText12",
     [](const TPanelType& type) { return std::to_string(type.Height); }, " mm", 0, 69},
    {"Basic Color:", "HeadBasicColor", "StaticText13",
     [](const TPanelType& type) { return std::string(BasicColor(type.Name).value_or(NoneText)); },
     "", 0, 89},
    {"Number of Colors:", "HeadNumberOfColors", "StaticText14",
     [](const TPanelType& type) { return std::to_string(type.NumberOfColors); }, "", 0, 108},
    {"X - Points:", "HeadXPoints", "StaticText15",
     [](const TPanelType& type) { return std::to_string(type.XPoints); }, "", 0, 128},
    {"Y - Points:", "HeadYPoints", "StaticText16",
     [](const TPanelType& type) { return std::to_string(type.YPoints); }, "", 0, 148},
    {"Total Number Points:", "HeadTotalNumberPoints", "StaticText17",
     [](const TPanelType& type) { return std::to_string(type.TotalNumberPoints); }, "", 0, 167},
    {"Points Distance:", "HeadPointsDistance", "StaticText18",
     [](const TPanelType& type) { return type.PointsDistance; }, " mm", 0, 187},
    {"LED / Point [R-G-B]:", "HeadLEDPoint", "StaticText28",
     [](const TPanelType& type) { return type.LEDPoint; }, "", 1, 30},
    {"Luminous LED [R-G-B]:", "HeadLuminous", "StaticText29",
     [](const TPanelType& type) { return type.Luminous; }, " mcd", 1, 49},
    {"Full View Angle:", "HeadFullViewAngle", "StaticText30",
     [](const TPanelType& type) { return std::to_string(type.FullViewAngle); }, " \u00B0", 1, 69},
    {"Programing:", "HeadPrograming", "StaticText31",
     [](const TPanelType& type) { return type.Programing; }, "", 1, 89},
    {"Number of Fonts:", "HeadNumberOfFonts", "StaticText32",
     [](const TPanelType& type) { return std::to_string(type.NumberOfFonts); }, "", 1, 108},
    {"Source for Panel:", "HeadSourceForPanel", "StaticText33",
     [](const TPanelType& type) { return type.SourceForPanel; }, "", 1, 128},
    {"Source for Adapter:", "HeadSourceForAdapter", "StaticText34",
     [](const TPanelType& type) { return type.SourceForAdapter; }, "", 1, 148},
    {"Cover:", "HeadCover", "StaticText35", [](const TPanelType& type) { return type.Cover; }, "",
     1, 167},
    {"Weight:", "HeadWeight", "StaticText36",
     [](const TPanelType& type) { return std::to_string(type.Weight); }, " kg", 1, 187},
}};

TPropertySheet PropertySheet(const TPanelType& type) {
    TPropertySheet sheet;
    for (std::size_t index = 0; index < PropertyCount; ++index) {
        sheet.Values[index] = SheetRows[index].Text(type);
        sheet.Values[index] += SheetRows[index].Unit;
    }
    sheet.Caption = " " + type.Name + " ";
    return sheet;
}

TPropertySheet NoneSheet() {
    TPropertySheet sheet;
    sheet.Values.fill(std::string(NoneText));
    sheet.Caption = " Information ";
    return sheet;
}

}  // namespace katalog
