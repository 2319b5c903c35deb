#include "Letters.h"

#include "Utf8.h"

namespace katalog {
namespace {

// The character at text[index], moving index past it; a byte that begins
// no character of UTF-8 stands for itself.
char32_t NextCharacter(std::string_view text, std::size_t& index) {
    const TUtf8Character character = DecodeUtf8(text, index);
    if (character.Length == 0) {
        return static_cast<unsigned char>(text[index++]);
    }
    index += character.Length;
    return character.CodePoint;
}

}  // namespace

bool LessIgnoringCase(std::string_view left, std::string_view right) {
    std::size_t a = 0;
    std::size_t b = 0;
    while (a < left.size() && b < right.size()) {
        const char32_t x = FoldedCharacter(NextCharacter(left, a));
        const char32_t y = FoldedCharacter(NextCharacter(right, b));
        if (x != y) {
            return x < y;
        }
    }
    return left.size() - a < right.size() - b;
}

std::string FoldedCase(std::string_view text) {
    std::string folded;
    folded.reserve(text.size());
    std::size_t index = 0;
    while (index < text.size()) {
        const auto byte = static_cast<unsigned char>(text[index]);
        if (byte < 0x80) {  // most of every catalogue
            folded += static_cast<char>(AsciiLower(byte));
            ++index;
            continue;
        }
        const TUtf8Character character = DecodeUtf8(text, index);
        if (character.Length == 0) {
            folded += text[index++];  // a byte that begins no character, as it is
            continue;
        }
        AppendUtf8(folded, FoldedCharacter(character.CodePoint));
        index += character.Length;
    }
    return folded;
}

}  // namespace katalog
