/*
 * Builds CSV output by appending to a string the caller owns. Header and rows walk RecordFields in
 * the same order, which keeps each column under its name. A text passes through the formula guard,
 * then the encoding, then the quoting; a number skips all three.
 */
#include "CsvWriting.h"

#include <charconv>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "CodePage.h"
#include "Record.h"

namespace katalog {
namespace {

// Whether the field holds the delimiter, a quote or a line end.
bool NeedsQuotes(std::string_view field, char delimiter) {
    // Not a terminated string, so the view below has to be given the size.
    const char special[] = {delimiter, '"', '\r', '\n'};
    return field.find_first_of(std::string_view(special, sizeof special)) != std::string_view::npos;
}

void AppendCsvField(std::string& out, std::string_view field, char delimiter) {
    if (!NeedsQuotes(field, delimiter)) {
        out += field;
        return;
    }
    out += '"';
    for (std::size_t start = 0;;) {
        const std::size_t quote = field.find('"', start);
        // With no quote left, npos - start exceeds what remains and append stops at the field's
        // end. The field a"b comes out as "a""b".
        out.append(field, start, quote - start);
        if (quote == std::string_view::npos) {
            break;
        }
        out += "\"\"";
        start = quote + 1;
    }
    out += '"';
}

}  // namespace

bool LooksLikeFormula(std::string_view text) {
    // A switch, not a search of "=+-@": check asks of every text of every
    // record.
    switch (text.empty() ? '\0' : text.front()) {
        case '=':
        case '+':
        case '-':
        case '@':
            return true;
        default:
            return false;
    }
}

std::string WithFormulaGuard(std::string_view text) {
    // A leading apostrophe is guarded too, so that removal is unambiguous: =1 becomes '=1, while
    // '=1 becomes ''=1, and each comes back as it was.
    if (LooksLikeFormula(text) || text.starts_with('\'')) {
        return "'" + std::string(text);
    }
    return std::string(text);
}

std::string_view WithoutFormulaGuard(std::string_view text) {
    // An apostrophe before anything else, as in 'abc, belongs to the text and stays. The result
    // views the caller's characters.
    if (text.size() > 1 && text.front() == '\'' &&
        (LooksLikeFormula(text.substr(1)) || text[1] == '\'')) {
        text.remove_prefix(1);
    }
    return text;
}

void AppendCsvHeader(std::string& out, const TCsvStyle& style) {
    bool first = true;
    for (const TFieldBinding& binding : RecordFields) {
        if (!first) {
            out += style.Delimiter;
        }
        first = false;
        out += binding.Layout.FieldName;
    }
    out += "\r\n";
}

void AppendCsvRecord(std::string& out, const TPanelType& type, const TCsvStyle& style) {
    bool first = true;
    for (const TFieldBinding& binding : RecordFields) {
        if (!first) {
            out += style.Delimiter;
        }
        first = false;
        // A binding without a text member is a number, read through Integer.
        if (binding.Text == nullptr) {
            char digits[16];
            const auto [end, result] =
                std::to_chars(std::begin(digits), std::end(digits), type.*binding.Integer);
            out.append(digits, end);
            continue;
        }
        // Declared outside the choice below because text may refer to it; unguarded, text refers
        // to the record's own string.
        const std::string guarded =
            style.GuardFormulas ? WithFormulaGuard(type.*binding.Text) : std::string();
        const std::string& text = style.GuardFormulas ? guarded : type.*binding.Text;
        if (style.Encoding == TCsvEncoding::Utf8) {
            AppendCsvField(out, text, style.Delimiter);
            continue;
        }
        std::string reason;
        const std::optional<std::string> encoded = TryEncodeWindows1250(text, &reason);
        if (!encoded) {
            throw std::invalid_argument(std::string(binding.Layout.FieldName) + ": " + reason);
        }
        AppendCsvField(out, *encoded, style.Delimiter);
    }
    out += "\r\n";
}

}  // namespace katalog
