/*
 * Appends a record to a string as one JSON object, and gives the field names in record order.
 * AppendJsonRecord walks katalog::RecordFields, writes each field's name and hands its value to
 * AppendInteger or AppendJsonString. Both names and order thus come from that one table. The
 * appenders only add to the end of the caller's string, so their calls can follow one another into
 * the same buffer.
 */
#include "RecordFormats.h"

#include <charconv>
#include <cstdint>
#include <string_view>

#include "Bytes.h"
#include "Record.h"

namespace ktl {

void AppendInteger(std::string& out, long long value) {
    // The longest value takes 20 characters, a sign and 19 digits, so the conversion always fits
    // and its result needs no check.
    char digits[24];
    const auto [end, result] = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, end);
}

void AppendJsonString(std::string& out, std::string_view text) {
    static constexpr char Hex[] = "0123456789abcdef";
    out += '"';
    std::size_t plain = 0;  // where the run of characters that need nothing began
    for (std::size_t index = 0; index < text.size(); ++index) {
        // Eight bytes of which none needs escaping at once.
        while (index + 8 <= text.size()) {
            const std::uint64_t word = bytes::WordAt(text, index);
            if ((bytes::Below(word, 0x20) | bytes::Holding(word, '"') |
                 bytes::Holding(word, '\\')) != 0) {
                break;
            }
            // This can bring index to the very end: 16 plain bytes take two steps. The test after
            // the loop then stops before text[16] is read.
            index += 8;
        }
        if (index == text.size()) {
            break;
        }
        // Unsigned, so that bytes from 0x80 up are not negative, which would put them below 0x20
        // and escape them.
        const auto byte = static_cast<unsigned char>(text[index]);
        if (byte >= 0x20 && byte != '"' && byte != '\\') {
            continue;
        }
        // For a"b the quote at index 1 first flushes a, then plain becomes 2, and the append after
        // the loop adds b.
        out.append(text, plain, index - plain);
        plain = index + 1;
        switch (byte) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += "\\u00";
                out += Hex[byte >> 4];
                out += Hex[byte & 0xF];
                break;
        }
    }
    out.append(text, plain, text.size() - plain);
    out += '"';
}

std::vector<std::string> FieldNames() {
    std::vector<std::string> names;
    for (const katalog::TFieldBinding& binding : katalog::RecordFields) {
        names.emplace_back(binding.Layout.FieldName);
    }
    return names;
}

void AppendJsonRecord(std::string& out, const katalog::TPanelType& type) {
    // What comes before each value: {"Name": for the first, ,"Width": and
    // the like for the others.
    static const std::vector<std::string> before = [] {
        // Built on the first call and shared by later ones; its indexes match those of
        // RecordFields.
        std::vector<std::string> texts;
        for (const katalog::TFieldBinding& binding : katalog::RecordFields) {
            texts.push_back((texts.empty() ? "{\"" : ",\"") +
                            std::string(binding.Layout.FieldName) + "\":");
        }
        return texts;
    }();
    for (std::size_t index = 0; index < std::size(katalog::RecordFields); ++index) {
        const katalog::TFieldBinding& binding = katalog::RecordFields[index];
        out += before[index];
        // A binding without a Text member is read through Integer, so each must have one of the
        // two.
        if (binding.Text == nullptr) {
            AppendInteger(out, type.*binding.Integer);
        } else {
            AppendJsonString(out, type.*binding.Text);
        }
    }
    out += '}';
}

}  // namespace ktl
