#include "CodePage.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <unordered_map>

#include "Platform.h"

namespace katalog {
namespace {

constexpr char32_t ReplacementCharacter = 0xFFFD;

void AppendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

struct CodePageTable {
    std::array<std::string, 256> Utf8;  // UTF-8 form of each byte
    std::unordered_map<char32_t, unsigned char> Encode;
};

const CodePageTable& Table() {
    static const CodePageTable table = [] {
        CodePageTable built;
        for (unsigned value = 0; value < 256; ++value) {
            const auto byte = static_cast<unsigned char>(value);
            const char32_t codePoint = platform::CodePageCharacter(byte);
            AppendUtf8(built.Utf8[value], codePoint);
            if (codePoint != ReplacementCharacter) {
                built.Encode.emplace(codePoint, byte);
            }
        }
        return built;
    }();
    return table;
}

// Reads one code point of UTF-8 at position, or throws.
char32_t NextCodePoint(std::string_view text, std::size_t& position) {
    const auto lead = static_cast<unsigned char>(text[position]);
    std::size_t length = 0;
    char32_t codePoint = 0;
    if (lead < 0x80) {
        ++position;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        throw std::invalid_argument("not valid UTF-8");
    }
    if (position + length > text.size()) {
        throw std::invalid_argument("not valid UTF-8");
    }
    for (std::size_t index = 1; index < length; ++index) {
        const auto next = static_cast<unsigned char>(text[position + index]);
        if ((next & 0xC0) != 0x80) {
            throw std::invalid_argument("not valid UTF-8");
        }
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < smallest[length] || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        throw std::invalid_argument("not valid UTF-8");
    }
    position += length;
    return codePoint;
}

}  // namespace

std::string CodePageName() { return platform::CodePageName(); }

void AppendDecodedText(std::string& out, const unsigned char* bytes, std::size_t count) {
    unsigned char high = 0;
    for (std::size_t index = 0; index < count; ++index) {
        high |= bytes[index];
    }
    if (high < 0x80) {  // ASCII, the common case, is the same in UTF-8
        out.append(reinterpret_cast<const char*>(bytes), count);
        return;
    }
    const CodePageTable& table = Table();
    for (std::size_t index = 0; index < count; ++index) {
        const unsigned char byte = bytes[index];
        if (byte < 0x80) {
            out.push_back(static_cast<char>(byte));
        } else {
            out += table.Utf8[byte];
        }
    }
}

std::string EncodeText(std::string_view utf8) {
    const CodePageTable& table = Table();
    std::string encoded;
    encoded.reserve(utf8.size());
    std::size_t position = 0;
    while (position < utf8.size()) {
        const char32_t codePoint = NextCodePoint(utf8, position);
        const auto found = table.Encode.find(codePoint);
        if (found == table.Encode.end()) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(codePoint));
            throw std::invalid_argument(std::string("character ") + hex + " cannot be written in " +
                                        CodePageName());
        }
        encoded.push_back(static_cast<char>(found->second));
    }
    return encoded;
}

}  // namespace katalog
