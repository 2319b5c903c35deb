// The one decoder of UTF-8, as the program's names and texts are.
#pragma once

#include <cstddef>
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
TUtf8Character DecodeUtf8(std::string_view text, std::size_t index);

}  // namespace katalog
