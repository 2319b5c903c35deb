// Letters: ASCII letter case, of bytes and of the eight-byte words of sort
// keys, and what the capital letters of a type's name say about the type.
// "R", "C" and "F" name its colour class, "H" its high brightness and "I" an
// interior panel; lower-case letters say nothing.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace katalog {

// The eight bytes at bytes as one number, the first the most significant,
// so that such numbers order as the bytes do: the words of a sort key.
inline std::uint64_t BigEndianWord(const unsigned char* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::little) {
        // The bytes reversed, in three rounds of swapped halves.
        word = (word << 32) | (word >> 32);
        word = ((word & 0x0000FFFF0000FFFFu) << 16) | ((word >> 16) & 0x0000FFFF0000FFFFu);
        word = ((word & 0x00FF00FF00FF00FFu) << 8) | ((word >> 8) & 0x00FF00FF00FF00FFu);
    }
    return word;
}

// A to Z as a to z; every other byte as it is.
constexpr unsigned char AsciiLower(unsigned char byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

// The same for eight bytes of ASCII at once: a byte gets 0x20 where it is
// at least "A" and below "[".
constexpr std::uint64_t AsciiLowerEight(std::uint64_t bytes) {
    constexpr std::uint64_t EveryByte = 0x0101010101010101u;
    const std::uint64_t atLeastA = bytes + EveryByte * (0x80 - 'A');
    const std::uint64_t atLeastBracket = bytes + EveryByte * (0x80 - 'Z' - 1);
    return bytes | ((atLeastA & ~atLeastBracket & (EveryByte * 0x80)) >> 2);
}

constexpr bool EqualIgnoringAsciiCase(std::string_view left, std::string_view right) {
    if (left.size() != right.size()) {
        return false;
    }
    for (std::size_t index = 0; index < left.size(); ++index) {
        if (AsciiLower(static_cast<unsigned char>(left[index])) !=
            AsciiLower(static_cast<unsigned char>(right[index]))) {
            return false;
        }
    }
    return true;
}

// The case-folded form of one character, as Unicode's simple folding has
// it for the letters of the 8-bit code pages (Latin, Greek, Cyrillic):
// capitals to small letters; every other character as it is.
constexpr char32_t FoldedCharacter(char32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
        (c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F)) {
        return c + 0x20;
    }
    if (c >= 0x400 && c <= 0x40F) {
        return c + 0x50;
    }
    // Latin Extended-A: capitals and small letters in pairs, the capital
    // first; in two runs the capital is odd.
    if ((c >= 0x100 && c <= 0x137 && c != 0x130) || (c >= 0x14A && c <= 0x177)) {
        return c | 1;
    }
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
        return (c & 1) != 0 ? c + 1 : c;
    }
    switch (c) {
        case 0xB5:
            return 0x3BC;  // micro sign: mu
        case 0x178:
            return 0xFF;  // Y with diaeresis
        case 0x17F:
            return 's';  // long s
        case 0x386:
            return 0x3AC;
        case 0x388:
        case 0x389:
        case 0x38A:
            return c + 0x25;
        case 0x38C:
            return 0x3CC;
        case 0x38E:
        case 0x38F:
            return c + 0x3F;
        case 0x3C2:
            return 0x3C3;  // final sigma
        case 0x490:
            return 0x491;
        default:
            return c;
    }
}

// Whether left sorts before right with letter case ignored: the UTF-8
// texts compared character by character, folded, then the shorter first.
bool LessIgnoringCase(std::string_view left, std::string_view right);

// The text with letter case folded, as the table's comparisons ignore it.
std::string FoldedCase(std::string_view text);

constexpr bool HasLetter(std::string_view name, char capital) {
    return name.find(capital) != std::string_view::npos;
}

// "HIGH" when the name holds a capital "H", else "LOW".
constexpr std::string_view BrightnessClass(std::string_view name) {
    return HasLetter(name, 'H') ? "HIGH" : "LOW";
}

constexpr bool IsInterior(std::string_view name) { return HasLetter(name, 'I'); }

// By the last colour letter in the order R, C, F that the name holds: "F"
// wins over "C" and "C" over "R". Nothing where it holds none.
constexpr std::optional<std::string_view> BasicColor(std::string_view name) {
    if (HasLetter(name, 'F')) {
        return "Red, Green, Blue";
    }
    if (HasLetter(name, 'C')) {
        return "Red, Green";
    }
    if (HasLetter(name, 'R')) {
        return "Red";
    }
    return std::nullopt;
}

}  // namespace katalog
