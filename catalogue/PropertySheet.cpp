/*
 * Builds the display texts for one panel type by appending each property's value and then its
 * unit, for a single row or for a whole sheet.
 */
#include "PropertySheet.h"

namespace katalog {

std::string SheetHeading(std::size_t row) { return std::string(SheetProperty(row).Heading) + ':'; }

std::string CaptionOf(std::string_view name) {
    std::string caption;
    caption.reserve(name.size() + 2);
    caption += ' ';
    caption += name;
    caption += ' ';
    return caption;
}

std::string SheetText(const TPanelType& type, std::size_t row) {
    std::string text;
    AppendValue(type, SheetProperty(row), text);
    // The unit brings its own leading space: a Width of 500 gives "500 mm".
    text += SheetProperty(row).Unit;
    return text;
}

void FillPropertySheet(const TPanelType& type, TPropertySheet& sheet) {
    for (std::size_t row = 0; row < PropertyCount; ++row) {
        std::string& value = sheet.Values[row];
        // What follows only appends, so an earlier type's text would otherwise stay in front.
        value.clear();
        AppendValue(type, SheetProperty(row), value);
        value += SheetProperty(row).Unit;
    }
    sheet.Caption = CaptionOf(type.Name);
}

TPropertySheet PropertySheet(const TPanelType& type) {
    TPropertySheet sheet;
    FillPropertySheet(type, sheet);
    return sheet;
}

// Each row holds "(none)" alone, with no unit after it.
TPropertySheet NoneSheet() {
    TPropertySheet sheet;
    sheet.Values.fill(std::string(NoneText));
    sheet.Caption = " Information ";
    return sheet;
}

}  // namespace katalog
