// Every property of a panel type, each named once: its field, its heading
// and unit, whether it is a number or a text, and where its value comes
// from: its place in the record, or what it is made from. The record's
// decoding and encoding, the property sheet, the table's columns and the
// CSV and JSON forms are all read from this one table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "PanelType.h"

namespace katalog {

// Where a stored field lives in a record. Texts are a length byte followed
// by at most Width - 1 characters; integers are 4 bytes little-endian.
enum class TFieldKind { Integer, Text };

struct TFieldLayout {
    const char* FieldName = "";
    std::size_t Offset = 0;
    std::size_t Width = 0;
    TFieldKind Kind = TFieldKind::Text;
};

// What a property's values are compared and filtered as.
enum class TPropertyKind { Name, Number, Text };

// Where a property's value comes from.
enum class TPropertyOrigin {
    StoredText,     // a text of the record, as stored
    StoredInteger,  // an integer of the record, in decimal
    StoredDecimal,  // a text of the record, as stored, read as a decimal number
    FromName,       // made from the letters of the name alone
    Derived,        // made from other fields of the record
};

struct TProperty {
    std::string_view Field;    // as dump and build name it, and search --where
    std::string_view Heading;  // the table's; the sheet's is it and a colon
    std::string_view Unit;     // after the value, as the sheet and the table show it
    TPropertyKind Kind = TPropertyKind::Text;
    TPropertyOrigin Origin = TPropertyOrigin::StoredText;
    // A stored property's place in the record and the member holding it.
    TFieldLayout Place{};
    std::string TPanelType::*Text = nullptr;
    std::int32_t TPanelType::*Integer = nullptr;
    // A property made from the name: its value, of the name.
    std::string_view (*OfName)(std::string_view name) = nullptr;
    // A derived property: its value, of the type, and the stored fields it
    // is made from (records alike in those are alike in it).
    void (*Derive)(const TPanelType& type, std::string& value) = nullptr;
    std::array<std::string_view, 2> MadeFrom{};
    // On the property sheet, in the table's order.
    bool OnSheet = false;

    constexpr bool Stored() const {
        return Origin == TPropertyOrigin::StoredText || Origin == TPropertyOrigin::StoredInteger ||
               Origin == TPropertyOrigin::StoredDecimal;
    }
};

// What the sheet and the table show where there is nothing to show.
inline constexpr std::string_view NoneText = "(none)";

std::string_view EnvironmentOfName(std::string_view name);
std::string_view BasicColorOfName(std::string_view name);
// The power in watts the adapter's text gives ("230 V AC / 12 V DC, 60 W":
// 60): the first number written before a "W" that ends a word; nothing
// where none is.
void PowerOfAdapter(const TPanelType& type, std::string& value);
// What a message has room for (MessageLayout.h): the characters a line
// and the lines of the 7-point font, and the letters' height in mm of the
// tallest font one line fits.
void CharactersPerLineOf(const TPanelType& type, std::string& value);
void LinesOf(const TPanelType& type, std::string& value);
void LetterHeightOf(const TPanelType& type, std::string& value);

// The name first, then the sheet's rows in its order (the left column top
// to bottom, then the right), then the table's own columns.
// clang-format off
inline constexpr std::array Properties{
    TProperty{"Name", "Name", "", TPropertyKind::Name, TPropertyOrigin::StoredText,
              {"Name", 0, 32, TFieldKind::Text}, &TPanelType::Name},
    TProperty{"Environment", "Environment", "", TPropertyKind::Text, TPropertyOrigin::FromName,
              {}, nullptr, nullptr, EnvironmentOfName, nullptr, {}, true},
    TProperty{"Width", "Width", " mm", TPropertyKind::Number, TPropertyOrigin::StoredInteger,
              {"Width", 36, 4, TFieldKind::Integer}, nullptr, &TPanelType::Width,
              nullptr, nullptr, {}, true},
    TProperty{"Height", "Height", " mm", TPropertyKind::Number, TPropertyOrigin::StoredInteger,
              {"Height", 40, 4, TFieldKind::Integer}, nullptr, &TPanelType::Height,
              nullptr, nullptr, {}, true},
    TProperty{"BasicColor", "Basic Color", "", TPropertyKind::Text, TPropertyOrigin::FromName,
              {}, nullptr, nullptr, BasicColorOfName, nullptr, {}, true},
    TProperty{"NumberOfColors", "Number of Colors", "", TPropertyKind::Number,
              TPropertyOrigin::StoredInteger, {"NumberOfColors", 48, 4, TFieldKind::Integer},
              nullptr, &TPanelType::NumberOfColors, nullptr, nullptr, {}, true},
    TProperty{"XPoints", "X - Points", "", TPropertyKind::Number, TPropertyOrigin::StoredInteger,
              {"XPoints", 52, 4, TFieldKind::Integer}, nullptr, &TPanelType::XPoints,
              nullptr, nullptr, {}, true},
    TProperty{"YPoints", "Y - Points", "", TPropertyKind::Number, TPropertyOrigin::StoredInteger,
              {"YPoints", 56, 4, TFieldKind::Integer}, nullptr, &TPanelType::YPoints,
              nullptr, nullptr, {}, true},
    TProperty{"TotalNumberPoints", "Total Number Points", "", TPropertyKind::Number,
              TPropertyOrigin::StoredInteger, {"TotalNumberPoints", 60, 4, TFieldKind::Integer},
              nullptr, &TPanelType::TotalNumberPoints, nullptr, nullptr, {}, true},
    TProperty{"PointsDistance", "Points Distance", " mm", TPropertyKind::Number,
              TPropertyOrigin::StoredDecimal, {"PointsDistance", 384, 32, TFieldKind::Text},
              &TPanelType::PointsDistance, nullptr, nullptr, nullptr, {}, true},
    TProperty{"LEDPoint", "LED / Point [R-G-B]", "", TPropertyKind::Text,
              TPropertyOrigin::StoredText, {"LEDPoint", 68, 32, TFieldKind::Text},
              &TPanelType::LEDPoint, nullptr, nullptr, nullptr, {}, true},
    TProperty{"Luminous", "Luminous LED [R-G-B]", " mcd", TPropertyKind::Text,
              TPropertyOrigin::StoredText, {"Luminous", 100, 32, TFieldKind::Text},
              &TPanelType::Luminous, nullptr, nullptr, nullptr, {}, true},
    TProperty{"FullViewAngle", "Full View Angle", " \u00B0", TPropertyKind::Number,
              TPropertyOrigin::StoredInteger, {"FullViewAngle", 132, 4, TFieldKind::Integer},
              nullptr, &TPanelType::FullViewAngle, nullptr, nullptr, {}, true},
    TProperty{"Programing", "Programing", "", TPropertyKind::Text, TPropertyOrigin::StoredText,
              {"Programing", 136, 64, TFieldKind::Text}, &TPanelType::Programing,
              nullptr, nullptr, nullptr, {}, true},
    TProperty{"NumberOfFonts", "Number of Fonts", "", TPropertyKind::Number,
              TPropertyOrigin::StoredInteger, {"NumberOfFonts", 200, 4, TFieldKind::Integer},
              nullptr, &TPanelType::NumberOfFonts, nullptr, nullptr, {}, true},
    TProperty{"SourceForPanel", "Source for Panel", "", TPropertyKind::Text,
              TPropertyOrigin::StoredText, {"SourceForPanel", 204, 32, TFieldKind::Text},
              &TPanelType::SourceForPanel, nullptr, nullptr, nullptr, {}, true},
    TProperty{"SourceForAdapter", "Source for Adapter", "", TPropertyKind::Text,
              TPropertyOrigin::StoredText, {"SourceForAdapter", 236, 104, TFieldKind::Text},
              &TPanelType::SourceForAdapter, nullptr, nullptr, nullptr, {}, true},
    TProperty{"Cover", "Cover", "", TPropertyKind::Text, TPropertyOrigin::StoredText,
              {"Cover", 340, 32, TFieldKind::Text}, &TPanelType::Cover,
              nullptr, nullptr, nullptr, {}, true},
    TProperty{"Weight", "Weight", " kg", TPropertyKind::Number, TPropertyOrigin::StoredInteger,
              {"Weight", 372, 4, TFieldKind::Integer}, nullptr, &TPanelType::Weight,
              nullptr, nullptr, {}, true},
    TProperty{"Power", "Power", " W", TPropertyKind::Number, TPropertyOrigin::Derived,
              {}, nullptr, nullptr, nullptr, PowerOfAdapter, {"SourceForAdapter"}},
    TProperty{"Characters", "Characters per line", "", TPropertyKind::Number,
              TPropertyOrigin::Derived, {}, nullptr, nullptr, nullptr, CharactersPerLineOf,
              {"XPoints"}},
    TProperty{"Lines", "Lines", "", TPropertyKind::Number, TPropertyOrigin::Derived,
              {}, nullptr, nullptr, nullptr, LinesOf, {"YPoints"}},
    TProperty{"LetterHeight", "Letter height", " mm", TPropertyKind::Number,
              TPropertyOrigin::Derived, {}, nullptr, nullptr, nullptr, LetterHeightOf,
              {"YPoints", "PointsDistance"}},
};
// clang-format on

inline constexpr std::size_t PropertyTableSize = Properties.size();

// The property of a field name, exactly as the table names it: for the
// code's own lookups, checked as it is compiled.
consteval std::size_t PropertyOf(std::string_view field) {
    for (std::size_t index = 0; index < Properties.size(); ++index) {
        if (Properties[index].Field == field) {
            return index;
        }
    }
    throw "no such property";
}

// The stored columns a derived column is made from (MadeFrom's), by their
// places in the table, found once as it is compiled: what a record's
// derived value is read from.
struct TMadeFrom {
    std::array<std::size_t, 2> Columns{};
    std::size_t Count = 0;
};

inline constexpr std::array<TMadeFrom, Properties.size()> MadeFromColumns = [] {
    std::array<TMadeFrom, Properties.size()> all{};
    for (std::size_t column = 0; column < Properties.size(); ++column) {
        for (std::size_t made = 0; made < Properties[column].MadeFrom.size(); ++made) {
            const std::string_view& field = Properties[column].MadeFrom[made];
            for (std::size_t source = 0; source < Properties.size() && !field.empty(); ++source) {
                if (Properties[source].Field == field && Properties[source].Stored()) {
                    all[column].Columns[all[column].Count++] = source;
                }
            }
        }
    }
    return all;
}();
static_assert([] {
    for (std::size_t column = 0; column < Properties.size(); ++column) {
        std::size_t named = 0;
        for (std::size_t made = 0; made < Properties[column].MadeFrom.size(); ++made) {
            named += Properties[column].MadeFrom[made].empty() ? 0 : 1;
        }
        if (named != MadeFromColumns[column].Count) {
            return false;  // a name that is no stored field
        }
    }
    return true;
}());

// The column a field name stands for, letter case ignored: for what a
// user names.
std::optional<std::size_t> PropertyNamed(std::string_view field);
// "Name, Environment, Width, ...": the fields, for messages.
std::string PropertyFieldsText();

// The property's value of a type, without its unit: a stored text as it
// is, an integer in decimal, a made one as it is made.
void AppendValue(const TPanelType& type, const TProperty& property, std::string& into);
std::string ValueOf(const TPanelType& type, const TProperty& property);

namespace detail {

constexpr std::size_t StoredCount() {
    std::size_t count = 0;
    for (const TProperty& property : Properties) {
        count += property.Stored() ? 1 : 0;
    }
    return count;
}

constexpr std::size_t SheetCount() {
    std::size_t count = 0;
    for (const TProperty& property : Properties) {
        count += property.OnSheet ? 1 : 0;
    }
    return count;
}

}  // namespace detail

// The rows of the property sheet: the properties marked for it, which
// follow the name in the table, so that sheet row r is column r + 1.
inline constexpr std::size_t PropertyCount = detail::SheetCount();
static_assert([] {
    for (std::size_t row = 0; row < PropertyCount; ++row) {
        if (!Properties[row + 1].OnSheet) {
            return false;
        }
    }
    return true;
}());
constexpr const TProperty& SheetProperty(std::size_t row) { return Properties[row + 1]; }

// The sheet row of a property on the sheet, by its field.
consteval std::size_t SheetRowOf(std::string_view field) {
    const std::size_t column = PropertyOf(field);
    if (column == 0 || !Properties[column].OnSheet) {
        throw "not on the sheet";
    }
    return column - 1;
}

// The stored fields in record order, each with the member that holds it.
struct TFieldBinding {
    TFieldLayout Layout;
    std::string TPanelType::*Text = nullptr;
    std::int32_t TPanelType::*Integer = nullptr;
};

inline constexpr std::array<TFieldBinding, detail::StoredCount()> RecordFields = [] {
    std::array<TFieldBinding, detail::StoredCount()> fields{};
    std::size_t count = 0;
    for (const TProperty& property : Properties) {
        if (property.Stored()) {
            fields[count++] = {property.Place, property.Text, property.Integer};
        }
    }
    // By offset: the record's own order.
    for (std::size_t sorted = 1; sorted < count; ++sorted) {
        for (std::size_t at = sorted;
             at > 0 && fields[at].Layout.Offset < fields[at - 1].Layout.Offset; --at) {
            const TFieldBinding moved = fields[at];
            fields[at] = fields[at - 1];
            fields[at - 1] = moved;
        }
    }
    return fields;
}();

// The place of a stored field, by its name.
consteval TFieldLayout StoredField(std::string_view field) {
    const TProperty& property = Properties[PropertyOf(field)];
    if (!property.Stored()) {
        throw "not stored";
    }
    return property.Place;
}

}  // namespace katalog
