#include "CodePage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "Platform.h"
#include "Utf8.h"

namespace katalog {
namespace {

constexpr char32_t ReplacementCharacter = 0xFFFD;

// The UTF-8 form of one byte of the code page: one to four bytes.
struct TUtf8Form {
    char Bytes[4] = {};
    unsigned char Length = 0;
};

struct TCodePageTable {
    std::array<TUtf8Form, 256> Utf8;
    // The byte of each character of the Basic Multilingual Plane, where the
    // code page has one (every 8-bit code page's characters lie there);
    // -1 where it has none.
    std::array<std::int16_t, 0x10000> Encode;
    // Every ASCII character is its own byte, as in every ANSI code page.
    bool AsciiIsItself = true;
};

TCodePageTable BuiltTable(const platform::TByteCharacters& characters) {
    TCodePageTable built;
    built.Encode.fill(-1);
    for (unsigned value = 0; value < 256; ++value) {
        const auto byte = static_cast<unsigned char>(value);
        const char32_t codePoint = characters[value];
        built.AsciiIsItself = built.AsciiIsItself && (value >= 0x80 || codePoint == value);
        std::string utf8;
        AppendUtf8(utf8, codePoint);
        std::copy(utf8.begin(), utf8.end(), built.Utf8[value].Bytes);
        built.Utf8[value].Length = static_cast<unsigned char>(utf8.size());
        if (codePoint != ReplacementCharacter) {
            if (codePoint < built.Encode.size() && built.Encode[codePoint] < 0) {
                built.Encode[codePoint] = byte;
            }
        }
    }
    return built;
}

// The catalogue's code page.
const TCodePageTable& Table() {
    static const TCodePageTable table = BuiltTable(platform::CodePageCharacters());
    return table;
}

// Windows-1250 whatever the catalogue's code page, for CSV in it.
const TCodePageTable& Windows1250Table() {
    static const TCodePageTable table = BuiltTable(platform::Windows1250Characters());
    return table;
}

// Reads one code point of UTF-8 at position; false where the text is not
// valid UTF-8 there.
bool NextCodePoint(std::string_view text, std::size_t& position, char32_t& codePoint) {
    const TUtf8Character character = DecodeUtf8(text, position);
    if (character.Length == 0) {
        return false;
    }
    codePoint = character.CodePoint;
    position += character.Length;
    return true;
}

void AppendDecoded(const TCodePageTable& table, std::string& out, const unsigned char* bytes,
                   std::size_t count) {
    // ASCII, the common case, is the same in UTF-8: copied as it stands, up
    // to the first byte that is not.
    std::size_t ascii = 0;
    for (std::uint64_t word = 0; ascii + 8 <= count; ascii += 8) {
        std::memcpy(&word, bytes + ascii, 8);
        if ((word & 0x8080808080808080u) != 0) {
            break;
        }
    }
    while (ascii < count && bytes[ascii] < 0x80) {
        ++ascii;
    }
    if (ascii == count) {
        out.append(reinterpret_cast<const char*>(bytes), count);
        return;
    }
    const std::size_t start = out.size();
    out.resize(start + ascii + (count - ascii) * 4);
    char* target = out.data() + start;
    std::memcpy(target, bytes, ascii);
    target += ascii;
    for (std::size_t index = ascii; index < count; ++index) {
        const TUtf8Form& form = table.Utf8[bytes[index]];
        std::memcpy(target, form.Bytes, 4);
        target += form.Length;
    }
    out.resize(static_cast<std::size_t>(target - out.data()));
}

// Encodes UTF-8 text into out, which holds capacity bytes: the length of
// its code-page form, or nothing and the reason (named after the code page)
// where the text cannot be written or its form would not fit. A text that
// cannot be written is said so before one that is too long.
std::optional<std::size_t> TryEncodeInto(const TCodePageTable& table, std::string (*name)(),
                                         std::string_view utf8, unsigned char* out,
                                         std::size_t capacity, std::string* reason) {
    std::size_t length = 0;  // of the whole form, written up to capacity
    std::size_t position = 0;
    while (position < utf8.size()) {
        // Runs of ASCII go over as they stand, eight bytes at a time, while
        // they fit.
        if (table.AsciiIsItself) {
            std::uint64_t word = 0;
            for (; position + 8 <= utf8.size() && length + 8 <= capacity;
                 position += 8, length += 8) {
                std::memcpy(&word, utf8.data() + position, 8);
                if ((word & 0x8080808080808080u) != 0) {
                    break;
                }
                std::memcpy(out + length, &word, 8);
            }
            if (position == utf8.size()) {
                break;
            }
        }
        char32_t codePoint = 0;
        if (!NextCodePoint(utf8, position, codePoint)) {
            if (reason != nullptr) {
                *reason = "not valid UTF-8";
            }
            return std::nullopt;
        }
        const int byte = codePoint < table.Encode.size() ? table.Encode[codePoint] : -1;
        if (byte < 0) {
            if (reason != nullptr) {
                char hex[16];
                std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(codePoint));
                *reason = std::string("character ") + hex + " cannot be written in " + name();
            }
            return std::nullopt;
        }
        if (length < capacity) {
            out[length] = static_cast<unsigned char>(byte);
        }
        ++length;
    }
    if (length > capacity) {
        if (reason != nullptr) {
            *reason = std::to_string(length) + " characters, at most " + std::to_string(capacity) +
                      " fit";
        }
        return std::nullopt;
    }
    return length;
}

std::optional<std::string> TryEncode(const TCodePageTable& table, std::string (*name)(),
                                     std::string_view utf8, std::string* reason) {
    // No character takes fewer bytes in UTF-8 than in the code page.
    std::string encoded(utf8.size(), '\0');
    const std::optional<std::size_t> length =
        TryEncodeInto(table, name, utf8, reinterpret_cast<unsigned char*>(encoded.data()),
                      encoded.size(), reason);
    if (!length) {
        return std::nullopt;
    }
    encoded.resize(*length);
    return encoded;
}

}  // namespace

std::string CodePageName() { return platform::CodePageName(); }

bool IsUndefinedByte(unsigned char byte) {
    const TUtf8Form& form = Table().Utf8[byte];
    return form.Length == 3 && std::memcmp(form.Bytes, "\xEF\xBF\xBD", 3) == 0;
}

void AppendDecodedText(std::string& out, const unsigned char* bytes, std::size_t count) {
    AppendDecoded(Table(), out, bytes, count);
}

void AppendWindows1250Text(std::string& out, const unsigned char* bytes, std::size_t count) {
    AppendDecoded(Windows1250Table(), out, bytes, count);
}

std::optional<std::string> TryEncodeText(std::string_view utf8, std::string* reason) {
    return TryEncode(Table(), CodePageName, utf8, reason);
}

std::optional<std::size_t> TryEncodeTextInto(std::string_view utf8, unsigned char* out,
                                             std::size_t capacity, std::string* reason) {
    return TryEncodeInto(Table(), CodePageName, utf8, out, capacity, reason);
}

std::optional<std::string> TryEncodeWindows1250(std::string_view utf8, std::string* reason) {
    return TryEncode(
        Windows1250Table(), [] { return std::string("Windows-1250"); }, utf8, reason);
}

std::string EncodeText(std::string_view utf8) {
    std::string reason;
    std::optional<std::string> encoded = TryEncodeText(utf8, &reason);
    if (!encoded) {
        throw std::invalid_argument(reason);
    }
    return std::move(*encoded);
}

}  // namespace katalog
