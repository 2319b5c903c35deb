// Looking through text eight bytes at a time, for the readers and writers
// of CSV, JSON and the page and for check, where most texts hold nothing
// that needs a second look.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace ktl::bytes {

inline constexpr std::uint64_t Ones = 0x0101010101010101u;
inline constexpr std::uint64_t Highs = 0x8080808080808080u;

inline std::uint64_t WordAt(std::string_view text, std::size_t index) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + index, sizeof word);
    return word;
}

// Not zero where (and only where, taken as a whole) a byte of the word is
// the byte given.
inline std::uint64_t Holding(std::uint64_t word, unsigned char byte) {
    const std::uint64_t same = word ^ (Ones * byte);
    return (same - Ones) & ~same & Highs;
}

// Not zero where (and only where) a byte of the word is below the bound,
// which is at most 0x80.
inline std::uint64_t Below(std::uint64_t word, unsigned char bound) {
    return (word - Ones * bound) & ~word & Highs;
}

// Whether the text holds any of the bytes.
inline bool HoldsAnyOf(std::string_view text, std::string_view bytes) {
    std::size_t index = 0;
    for (; index + 8 <= text.size(); index += 8) {
        const std::uint64_t word = WordAt(text, index);
        std::uint64_t found = 0;
        for (const char byte : bytes) {
            found |= Holding(word, static_cast<unsigned char>(byte));
        }
        if (found != 0) {
            return true;
        }
    }
    return std::any_of(text.begin() + static_cast<std::ptrdiff_t>(index), text.end(),
                       [bytes](char byte) { return bytes.find(byte) != std::string_view::npos; });
}

// Where the first byte beyond ASCII is, or npos.
inline std::size_t FirstBeyondAscii(std::string_view text) {
    std::size_t index = 0;
    while (index + 8 <= text.size() && (WordAt(text, index) & Highs) == 0) {
        index += 8;
    }
    for (; index < text.size(); ++index) {
        if (static_cast<unsigned char>(text[index]) >= 0x80) {
            return index;
        }
    }
    return std::string_view::npos;
}

// Whether every byte is printable ASCII, 0x20 to 0x7E.
inline bool AllPrintableAscii(std::string_view text) {
    std::size_t index = 0;
    for (; index + 8 <= text.size(); index += 8) {
        const std::uint64_t word = WordAt(text, index);
        // 0x7F and beyond set their high bit once one is added.
        if ((Below(word, 0x20) | (((word + Ones) | word) & Highs)) != 0) {
            return false;
        }
    }
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(index), text.end(),
                       [](char byte) { return byte >= 0x20 && byte <= 0x7E; });
}

}  // namespace ktl::bytes
