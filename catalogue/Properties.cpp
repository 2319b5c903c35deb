/*
 * Gives the text of a panel type's properties, as the Properties table describes them. AppendValue
 * looks at a property's Origin and copies a stored text, formats an integer, or calls the entry's
 * function on the name or on the whole type. ValueOf does the same into a fresh string, and
 * PropertyNamed turns a field name into a column index of that table.
 */
#include "Properties.h"

#include <charconv>
#include <iterator>

#include "Letters.h"

namespace katalog {

std::string_view EnvironmentOfName(std::string_view name) {
    return IsInterior(name) ? "interior" : "exterior";
}

// A name with none of "R", "C", "F" has the basic colour "(none)", so that
// the sheet never goes on showing another type's colour.
std::string_view BasicColorOfName(std::string_view name) {
    return BasicColor(name).value_or(NoneText);
}

// Takes the number before the first "W" that qualifies as a unit: "20V 65 W" gives "65", while
// "PD65W" gives nothing because a letter touches the digits.
void PowerOfAdapter(const TPanelType& type, std::string& value) {
    const std::string_view text = type.SourceForAdapter;
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const auto isLetter = [](char c) {
        // Any byte from 0x80 up counts as a letter, whether char is signed or not.
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c & 0x80) != 0;
    };
    for (std::size_t at = text.find('W'); at != std::string_view::npos;
         at = text.find('W', at + 1)) {
        if (at + 1 < text.size() && isLetter(text[at + 1])) {
            continue;  // a word of its own: "Wh", "WiFi"
        }
        std::size_t end = at;
        while (end > 0 && text[end - 1] == ' ') {
            --end;
        }
        std::size_t begin = end;
        while (begin > 0 &&
               (isDigit(text[begin - 1]) || text[begin - 1] == ',' || text[begin - 1] == '.')) {
            --begin;
        }
        // In "max.65W" the backward scan collects ".65", trimmed here to "65"; a comma inside, as
        // in "19,5", stays.
        while (begin < end && !isDigit(text[begin])) {
            ++begin;  // a separator before the digits is the text's, not the number's
        }
        if (begin < end && (begin == 0 || !isLetter(text[begin - 1]))) {
            value.assign(text.substr(begin, end - begin));
            return;
        }
    }
    // Clears whatever the caller's string held before.
    value.clear();
}

std::optional<std::size_t> PropertyNamed(std::string_view field) {
    for (std::size_t column = 0; column < Properties.size(); ++column) {
        if (EqualIgnoringAsciiCase(field, Properties[column].Field)) {
            return column;
        }
    }
    return std::nullopt;
}

std::string PropertyFieldsText() {
    std::string text;
    for (const TProperty& property : Properties) {
        text += text.empty() ? "" : ", ";
        text += property.Field;
    }
    return text;
}

void AppendValue(const TPanelType& type, const TProperty& property, std::string& into) {
    switch (property.Origin) {
        case TPropertyOrigin::StoredText:
        case TPropertyOrigin::StoredDecimal:
            into += type.*property.Text;
            break;
        case TPropertyOrigin::StoredInteger: {
            char digits[16];
            const auto [end, error] =
                std::to_chars(std::begin(digits), std::end(digits), type.*property.Integer);
            // to_chars writes no terminating NUL, so end marks the length.
            into.append(digits, end);
            break;
        }
        case TPropertyOrigin::FromName:
            into += property.OfName(type.Name);
            break;
        case TPropertyOrigin::Derived: {
            // A deriving function may overwrite its string, as PowerOfAdapter does, so a separate
            // one protects the text already in into.
            std::string value;
            property.Derive(type, value);
            into += value;
            break;
        }
    }
}

std::string ValueOf(const TPanelType& type, const TProperty& property) {
    std::string value;
    AppendValue(type, property, value);
    return value;
}

}  // namespace katalog
