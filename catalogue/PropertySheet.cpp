#include "PropertySheet.h"

#include <charconv>
#include <iterator>

#include "Letters.h"

namespace katalog {

namespace {

template <std::int32_t TPanelType::*Field>
void Decimal(const TPanelType& type, std::string& into) {
    char digits[16];
    const auto [end, error] = std::to_chars(std::begin(digits), std::end(digits), type.*Field);
    into.append(digits, end);
}

template <std::string TPanelType::*Field>
void AsStored(const TPanelType& type, std::string& into) {
    into += type.*Field;
}

void Environment(const TPanelType& type, std::string& into) {
    into += IsInterior(type.Name) ? "interior" : "exterior";
}

void BasicColorText(const TPanelType& type, std::string& into) {
    into += BasicColor(type.Name).value_or(NoneText);
}

}  // namespace

// clang-format off
const std::array<TSheetRow, PropertyCount> SheetRows{{
    {"Environment:", "HeadEnvironment", "StaticText10", Environment, "", 0, 30},
    {"Width:", "HeadWidth", "StaticText11", Decimal<&TPanelType::Width>, " mm", 0, 49},
    {"Height:", "HeadHeight", "StaticText12", Decimal<&TPanelType::Height>, " mm", 0, 69},
    {"Basic Color:", "HeadBasicColor", "StaticText13", BasicColorText, "", 0, 89},
    {"Number of Colors:", "HeadNumberOfColors", "StaticText14", Decimal<&TPanelType::NumberOfColors>, "", 0, 108},
    {"X - Points:", "HeadXPoints", "StaticText15", Decimal<&TPanelType::XPoints>, "", 0, 128},
    {"Y - Points:", "HeadYPoints", "StaticText16", Decimal<&TPanelType::YPoints>, "", 0, 148},
    {"Total Number Points:", "HeadTotalNumberPoints", "StaticText17", Decimal<&TPanelType::TotalNumberPoints>, "", 0, 167},
    {"Points Distance:", "HeadPointsDistance", "StaticText18", AsStored<&TPanelType::PointsDistance>, " mm", 0, 187},
    {"LED / Point [R-G-B]:", "HeadLEDPoint", "StaticText28", AsStored<&TPanelType::LEDPoint>, "", 1, 30},
    {"Luminous LED [R-G-B]:", "HeadLuminous", "StaticText29", AsStored<&TPanelType::Luminous>, " mcd", 1, 49},
    {"Full View Angle:", "HeadFullViewAngle", "StaticText30", Decimal<&TPanelType::FullViewAngle>, " \u00B0", 1, 69},
    {"Programing:", "HeadPrograming", "StaticText31", AsStored<&TPanelType::Programing>, "", 1, 89},
    {"Number of Fonts:", "HeadNumberOfFonts", "StaticText32", Decimal<&TPanelType::NumberOfFonts>, "", 1, 108},
    {"Source for Panel:", "HeadSourceForPanel", "StaticText33", AsStored<&TPanelType::SourceForPanel>, "", 1, 128},
    {"Source for Adapter:", "HeadSourceForAdapter", "StaticText34", AsStored<&TPanelType::SourceForAdapter>, "", 1, 148},
    {"Cover:", "HeadCover", "StaticText35", AsStored<&TPanelType::Cover>, "", 1, 167},
    {"Weight:", "HeadWeight", "StaticText36", Decimal<&TPanelType::Weight>, " kg", 1, 187},
}};
// clang-format on

void FillPropertySheet(const TPanelType& type, TPropertySheet& sheet) {
    for (std::size_t index = 0; index < PropertyCount; ++index) {
        sheet.Values[index].clear();
        SheetRows[index].AppendText(type, sheet.Values[index]);
        sheet.Values[index] += SheetRows[index].Unit;
    }
    sheet.Caption.clear();
    sheet.Caption += ' ';
    sheet.Caption += type.Name;
    sheet.Caption += ' ';
}

TPropertySheet PropertySheet(const TPanelType& type) {
    TPropertySheet sheet;
    FillPropertySheet(type, sheet);
    return sheet;
}

TPropertySheet NoneSheet() {
    TPropertySheet sheet;
    sheet.Values.fill(std::string(NoneText));
    sheet.Caption = " Information ";
    return sheet;
}

}  // namespace katalog
