/*
 * Wraps each row of a generated font table in a TBitmapFont at compile time, finds a glyph by
 * binary search and hands out pointers into static data, so a lookup copies no rows.
 */
#include "MessageFonts.h"

#include <algorithm>
#include <array>
#include <utility>

namespace katalog {
namespace {

#include "MessageFontData.inc"

template <std::size_t... Index>
constexpr std::array<TBitmapFont, sizeof...(Index)> MakeFonts(std::index_sequence<Index...>) {
    return {TBitmapFont(MessageFontTable[Index])...};
}
constexpr auto Fonts = MakeFonts(std::make_index_sequence<std::size(MessageFontTable)>());

}  // namespace

std::optional<TGlyph> TBitmapFont::Glyph(char32_t code) const {
    const TGlyphEntry* end = entry_->Glyphs + entry_->Count;
    // Needs the glyphs in ascending order of code; lower_bound may stop at the end or at a higher
    // code, hence the test after it.
    const TGlyphEntry* found =
        std::lower_bound(entry_->Glyphs, end, code,
                         [](const TGlyphEntry& glyph, char32_t c) { return glyph.Code < c; });
    if (found == end || found->Code != code) {
        return std::nullopt;
    }
    return TGlyph{found->Width, MessageFontRows + found->FirstRow};
}

// Dereferenced unchecked: every font must have a W.
int TBitmapFont::WidthOfW() const { return Glyph(U'W')->Width; }

std::span<const TBitmapFont> MessageFonts() { return Fonts; }

std::optional<TBitmapFont> MessageFontOfHeight(int height) {
    for (const TBitmapFont& font : Fonts) {
        if (font.Height() == height) {
            return font;
        }
    }
    return std::nullopt;
}

}  // namespace katalog
