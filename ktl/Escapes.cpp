/*
 * Makes control characters and malformed UTF-8 visible as backslash escapes, finds the first
 * control character of a text, and groups the digits of a number. The text functions step through
 * whole UTF-8 characters, so a byte inside a longer character is not mistaken for a control.
 */
#include "Escapes.h"

#include <algorithm>
#include <cstdio>

#include "Utf8.h"

namespace ktl {
namespace {

// The length of the UTF-8 character at text[index], or 0 where none begins.
std::size_t CharacterLength(std::string_view text, std::size_t index) {
    return katalog::DecodeUtf8(text, index).Length;
}

std::string Hex(const char* format, unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The escape of the control character of that length at text[index], or
// nothing where it is none.
std::optional<std::string> Escape(std::string_view text, std::size_t index, std::size_t length) {
    const auto lead = static_cast<unsigned char>(text[index]);
    // Needs a length of at least 1; the second byte is read only when the length is 2.
    if (length == 1 && (lead < 0x20 || lead == 0x7F)) {
        switch (lead) {
            case '\t':
                return "\\t";
            case '\n':
                return "\\n";
            case '\r':
                return "\\r";
            default:
                return Hex("\\x%02X", lead);
        }
    }
    if (length == 2 && lead == 0xC2) {
        const auto second = static_cast<unsigned char>(text[index + 1]);
        if (second >= 0x80 && second <= 0x9F) {
            return Hex("\\u%04X", second);  // U+0080 to U+009F
        }
    }
    return std::nullopt;
}

}  // namespace

std::string Escaped(std::string_view text) {
    std::string shown;
    AppendEscaped(shown, text);
    return shown;
}

void AppendEscaped(std::string& shown, std::string_view text) {
    // Most texts are plain ASCII, and go over as they are.
    if (std::all_of(text.begin(), text.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte >= 0x20 && byte < 0x7F;
        })) {
        shown += text;
        return;
    }
    for (std::size_t index = 0; index < text.size();) {
        const std::size_t length = CharacterLength(text, index);
        if (length == 0) {
            // A byte that begins no character is shown by itself, and decoding resumes at the next
            // byte.
            shown += Hex("\\x%02X", static_cast<unsigned char>(text[index]));
            ++index;
            continue;
        }
        if (const std::optional<std::string> escape = Escape(text, index, length)) {
            shown += *escape;
        } else {
            shown.append(text, index, length);
        }
        index += length;
    }
}

std::optional<std::string> FirstControl(std::string_view text) {
    for (std::size_t index = 0; index < text.size();) {
        // A malformed byte counts as one so that the loop moves on. Such a byte is 0x80 or above,
        // so Escape passes it over: unlike AppendEscaped, this reports controls only.
        const std::size_t length = std::max<std::size_t>(CharacterLength(text, index), 1);
        if (std::optional<std::string> escape = Escape(text, index, length)) {
            return escape;
        }
        index += length;
    }
    return std::nullopt;
}

std::string Grouped(std::size_t number) {
    const std::string digits = std::to_string(number);
    std::string grouped;
    for (std::size_t index = 0; index < digits.size(); ++index) {
        // A comma goes in wherever the digits left are a multiple of three: 1234567 gets one
        // before the 2 and the 5. The test of index keeps 123 from becoming ",123".
        if (index > 0 && (digits.size() - index) % 3 == 0) {
            grouped += ',';
        }
        grouped += digits[index];
    }
    return grouped;
}

}  // namespace ktl
