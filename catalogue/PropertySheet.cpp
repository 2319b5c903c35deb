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
    {"Environment:", Environment, ""},
    {"Width:", Decimal<&TPanelType::Width>, " mm"},
    {"Height:", Decimal<&TPanelType::Height>, " mm"},
    {"Basic Color:", BasicColorText, ""},
    {"Number of Colors:", Decimal<&TPanelType::NumberOfColors>, ""},
    {"X - Points:", Decimal<&TPanelType::XPoints>, ""},
    {"Y - Points:", Decimal<&TPanelType::YPoints>, ""},
    {"Total Number Points:", Decimal<&TPanelType::TotalNumberPoints>, ""},
    {"Points Distance:", AsStored<&TPanelType::PointsDistance>, " mm"},
    {"LED / Point [R-G-B]:", AsStored<&TPanelType::LEDPoint>, ""},
    {"Luminous LED [R-G-B]:", AsStored<&TPanelType::Luminous>, " mcd"},
    {"Full View Angle:", Decimal<&TPanelType::FullViewAngle>, " \u00B0"},
    {"Programing:", AsStored<&TPanelType::Programing>, ""},
    {"Number of Fonts:", Decimal<&TPanelType::NumberOfFonts>, ""},
    {"Source for Panel:", AsStored<&TPanelType::SourceForPanel>, ""},
    {"Source for Adapter:", AsStored<&TPanelType::SourceForAdapter>, ""},
    {"Cover:", AsStored<&TPanelType::Cover>, ""},
    {"Weight:", Decimal<&TPanelType::Weight>, " kg"},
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
