// The bitmap fonts a message is laid out in on a panel's points: from 7 to
// 32 points high, each drawing printable ASCII and every Slovak and Czech
// letter with its mark (any other character is a box), made at build
// time from Debian's misc-fixed (public domain) and Terminus (SIL Open Font
// License 1.1) fonts by catalogue/tools/make-message-fonts.py.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace katalog {

struct TGlyphEntry {
    char32_t Code;
    std::uint32_t FirstRow;  // in the rows of all fonts
    std::uint8_t Width;      // its inked columns; a blank one half as wide as W
};
struct TFontEntry {
    int Height;
    const TGlyphEntry* Glyphs;  // by code
    std::size_t Count;
};

// A glyph: Height rows, top first, each of Width points, the leftmost the
// lowest bit.
struct TGlyph {
    int Width = 0;
    const std::uint16_t* Rows = nullptr;
    bool Lit(int row, int column) const { return (Rows[row] >> column & 1u) != 0; }
};

class TBitmapFont {
public:
    explicit constexpr TBitmapFont(const TFontEntry& entry) : entry_(&entry) {}
    int Height() const { return entry_->Height; }
    // None where the font has no glyph of it.
    std::optional<TGlyph> Glyph(char32_t code) const;
    // Every glyph it has, by code.
    std::span<const TGlyphEntry> Glyphs() const { return {entry_->Glyphs, entry_->Count}; }
    // The width of "W", by which the characters a line holds are counted.
    int WidthOfW() const;

private:
    const TFontEntry* entry_;
};

// Every font, lowest first.
std::span<const TBitmapFont> MessageFonts();
// The font of that height, where there is one.
std::optional<TBitmapFont> MessageFontOfHeight(int height);

}  // namespace katalog
