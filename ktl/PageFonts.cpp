/*
 * Writes the message fonts as one named member of a JSON object, without the braces round it. Each
 * font's glyphs are walked once and three texts grow together, so the codes, the widths and the
 * row bytes keep one order. No offsets are written: a reader finds a glyph's bytes by adding up
 * the lengths of those before it.
 */
#include "PageFonts.h"

#include <cstdint>
#include <string_view>

#include "MessageFonts.h"

namespace ktl {
namespace {

std::string Base64(const std::string& bytes) {
    static constexpr std::string_view Alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        // The cast keeps a byte of 0x80 or more from being extended with its sign over the higher
        // bits.
        std::uint32_t group = static_cast<std::uint8_t>(bytes[at]) << 16;
        const std::size_t left = bytes.size() - at;
        if (left > 1) {
            group |= static_cast<std::uint8_t>(bytes[at + 1]) << 8;
        }
        if (left > 2) {
            group |= static_cast<std::uint8_t>(bytes[at + 2]);
        }
        for (std::size_t digit = 0; digit < 4; ++digit) {
            // One byte left gives two digits and two '=': the byte 1 becomes "AQ==". Two left give
            // three digits and one '='.
            text += digit <= left ? Alphabet[group >> (18 - 6 * digit) & 63] : '=';
        }
    }
    return text;
}

}  // namespace

std::string FontsData() {
    std::string data = "\"fonts\":[";
    for (const katalog::TBitmapFont& font : katalog::MessageFonts()) {
        std::string codes;
        std::string widths;
        std::string rows;
        for (const katalog::TGlyphEntry& entry : font.Glyphs()) {
            const char32_t code = entry.Code;
            const std::optional<katalog::TGlyph> glyph = font.Glyph(code);
            codes += (codes.empty() ? "" : ",") + std::to_string(static_cast<unsigned>(code));
            widths += (widths.empty() ? "" : ",") + std::to_string(glyph->Width);
            for (int row = 0; row < font.Height(); ++row) {
                rows += static_cast<char>(glyph->Rows[row] & 0xFF);
                // The reader must make the same test on the width: at height 7, a glyph 8 wide
                // takes 7 bytes and one 9 wide takes 14.
                if (glyph->Width > 8) {
                    rows += static_cast<char>(glyph->Rows[row] >> 8);
                }
            }
        }
        data += (data.back() == '[' ? "" : ",") + std::string("{\"height\":") +
                std::to_string(font.Height()) + ",\"codes\":[" + codes + "],\"widths\":[" + widths +
                "],\"rows\":\"" + Base64(rows) + "\"}";
    }
    return data + "]";
}

}  // namespace ktl
