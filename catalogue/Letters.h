// Letters: ASCII letter case, and what the capital letters of a type's name
// say about the type. "R", "C" and "F" name its colour class, "H" its high
// brightness and "I" an interior panel; lower-case letters say nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace katalog {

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
