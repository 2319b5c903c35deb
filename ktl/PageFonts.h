// The message fonts as the page's data: the page lays a reader's message
// out in the same glyphs as the window and ktl preview.
#pragma once

#include <string>

namespace ktl {

// "fonts":[{"height":7,"codes":[...],"widths":[...],"rows":"base64"}, ...]:
// each glyph's rows top first, a byte a row where it is at most 8 points
// wide and two (the low one first) where wider, the leftmost point the
// lowest bit.
std::string FontsData();

}  // namespace ktl
