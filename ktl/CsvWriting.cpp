/*
 * Appends a catalogue's header and records to a string as CSV text, both walking the same field
 * table so that names and values line up. Integers go out as decimal digits; texts are put into
 * the chosen encoding first and quoted after, so the quoting sees the bytes that are written.
 */
#include "CsvWriting.h"

#include <optional>
#include <stdexcept>
#include <string_view>

#include "Bytes.h"
#include "CodePage.h"
#include "Record.h"

namespace ktl {
namespace {

// Whether the field holds the delimiter, a quote or a line end.
bool NeedsQuotes(std::string_view field, char delimiter) {
    // There is no closing null here, so the view takes its length from the array.
    const char special[] = {delimiter, '"', '\r', '\n'};
    return bytes::HoldsAnyOf(field, std::string_view(special, sizeof special));
}

void AppendCsvField(std::string& out, std::string_view field, char delimiter) {
    if (!NeedsQuotes(field, delimiter)) {
        out += field;
        return;
    }
    out += '"';
    // Copies the stretch up to each quote, then a doubled quote: a"b goes out as "a""b". At the
    // last stretch quote is npos, and append cuts the oversized count at the field's end.
    for (std::size_t start = 0;;) {
        const std::size_t quote = field.find('"', start);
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

void AppendCsvHeader(std::string& out, const TCsvStyle& style) {
    bool first = true;
    for (const katalog::TFieldBinding& binding : katalog::RecordFields) {
        if (!first) {
            out += style.Delimiter;
        }
        first = false;
        out += binding.Layout.FieldName;
    }
    out += "\r\n";
}

void AppendCsvRecord(std::string& out, const katalog::TPanelType& type, const TCsvStyle& style) {
    bool first = true;
    for (const katalog::TFieldBinding& binding : katalog::RecordFields) {
        if (!first) {
            out += style.Delimiter;
        }
        first = false;
        // A binding without a text member is an integer one.
        if (binding.Text == nullptr) {
            AppendDecimal(out, type.*binding.Integer);
            continue;
        }
        const std::string& text = type.*binding.Text;
        if (style.Encoding == TCsvEncoding::Utf8) {
            AppendCsvField(out, text, style.Delimiter);
            continue;
        }
        std::string reason;
        const std::optional<std::string> encoded = katalog::TryEncodeWindows1250(text, &reason);
        if (!encoded) {
            // By now out already holds the row's earlier fields.
            throw std::invalid_argument(std::string(binding.Layout.FieldName) + ": " + reason);
        }
        AppendCsvField(out, *encoded, style.Delimiter);
    }
    out += "\r\n";
}

}  // namespace ktl
