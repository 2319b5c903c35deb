#include "PropertySheet.h"

namespace katalog {
namespace {

bool Contains(const std::string& text, char letter) {
    return text.find(letter) != std::string::npos;
}

std::string BasicColor(const std::string& name) {
    std::string color(NoneText);
    if (Contains(name, 'R')) {
        color = "Red";
    }
    if (Contains(name, 'C')) {
        color = "Red, Green";
    }
    if (Contains(name, 'F')) {
        color = "Red, Green, Blue";
    }
    return color;
}

}  // namespace

TPropertySheet PropertySheet(const TPanelType& type) {
    using std::to_string;
    TPropertySheet sheet;
    sheet.Values = {
        Contains(type.Name, 'I') ? "interior" : "exterior",
        to_string(type.Width) + " mm",
        to_string(type.Height) + " mm",
        BasicColor(type.Name),
        to_string(type.NumberOfColors),
        to_string(type.XPoints),
        to_string(type.YPoints),
        to_string(type.TotalNumberPoints),
        type.PointsDistance + " mm",
        type.LEDPoint,
        type.Luminous + " mcd",
        to_string(type.FullViewAngle) + " \u00B0",
        type.Programing,
        to_string(type.NumberOfFonts),
        type.SourceForPanel,
        type.SourceForAdapter,
        type.Cover,
        to_string(type.Weight) + " kg",
    };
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
