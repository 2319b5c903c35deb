// The one decoder and encoder of UTF-8, as the program's names and texts are.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace katalog {

// The character of UTF-8 that begins at text[index]: its code point and its
// length in bytes. Length 0 where none begins there: a byte that begins no
// character, a character of too long a form, a surrogate or beyond
// U+10FFFF, or one the end of the text cuts, which Cut then tells.
struct TUtf8Character {
    char32_t CodePoint = 0;
    std::size_t Length = 0;
    bool Cut = false;  // the text ends inside a character that began well
};
// Inline: the code page's encoding calls it for every character of a text.
inline TUtf8Character DecodeUtf8(std::string_view text, std::size_t index) {
    const auto lead = static_cast<unsigned char>(text[index]);
    if (lead < 0x80) {
        return {lead, 1};
    }
    std::size_t length = 0;
    char32_t codePoint = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return {};
    }
    for (std::size_t next = 1; next < length; ++next) {
        if (index + next == text.size()) {
            return {0, 0, true};
        }
        const auto byte = static_cast<unsigned char>(text[index + next]);
        if ((byte & 0xC0) != 0x80) {
            return {};
        }
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    static constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < Smallest[length] || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return {};
    }
    return {codePoint, length};
}

// A code point as UTF-8 into four bytes: how many it took.
inline std::size_t EncodeUtf8(char32_t codePoint, char* into) {
    if (codePoint < 0x80) {
        into[0] = static_cast<char>(codePoint);
        return 1;
    }
    if (codePoint < 0x800) {
        into[0] = static_cast<char>(0xC0 | (codePoint >> 6));
        into[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 2;
    }
    if (codePoint < 0x10000) {
        into[0] = static_cast<char>(0xE0 | (codePoint >> 12));
        into[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        into[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 3;
    }
    into[0] = static_cast<char>(0xF0 | (codePoint >> 18));
    into[1] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    into[2] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    into[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 4;
}

// A code point as UTF-8, after what out holds.
inline void AppendUtf8(std::string& out, char32_t codePoint) {
    char encoded[4];
    out.append(encoded, EncodeUtf8(codePoint, encoded));
}

}  // namespace katalog
