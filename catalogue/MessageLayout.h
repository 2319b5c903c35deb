// A message laid out on a panel's points: which points it lights, in which
// font, what does not fit, and what it tells a buyer (the characters a line
// holds, the lines, the letters' height and the distance they read from).
// The window, ktl and the page all follow these rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PanelType.h"

namespace katalog {

// The colours a panel's points light in, by its basic colour: red; red,
// green and amber; or the seven mixtures of red, green and blue.
enum class TLedColor { Red, Green, Amber, Blue, Yellow, Cyan, Magenta, White };
std::string_view ColorName(TLedColor color);  // "red", ...
std::optional<TLedColor> ColorNamed(std::string_view name);
std::vector<TLedColor> ColorsOfName(std::string_view name);
// As a drawing gives it, "#rrggbb".
std::string_view ColorHex(TLedColor color);

// The sign makers' rule of thumb: readable from about 0.35 m for each mm of
// a letter's height (30 ft an inch).
inline constexpr double ReadingMetresPerMillimetre = 0.35;
inline constexpr std::string_view ReadingRule =
    "about 0.35 m for each mm of letter height, the sign makers' rule of thumb (30 ft an inch)";
// Points no drawing is made of, beyond which a panel is only described.
inline constexpr long long MostPointsDrawn = 4'000'000;

struct TMessageLayout {
    int X = 0;  // the panel's points across and down
    int Y = 0;
    int FontHeight = 0;  // the font the message is in; 0 where none
    // What the font holds, counted in "W": characters a line, and lines.
    int CharactersPerLine = 0;
    int Lines = 0;
    // The same in the lowest font, 7 points, as the catalogue's table counts.
    int CountingCharactersPerLine = 0;
    int CountingLines = 0;
    std::optional<double> LetterHeight;     // mm: the font's height by the points' distance
    std::optional<int> ReadingDistance;     // m, by the rule of thumb
    std::vector<std::string> MessageLines;  // as shown, each cut where it does not fit
    std::vector<std::string> Problems;      // "doesn't fit: 14 of 19 characters on line 1"
    std::vector<char32_t> Unsupported;      // drawn as boxes, each once
    std::vector<std::uint8_t> Lit;          // Y rows of X points, 1 for lit; empty where not drawn
    bool LitAt(int x, int y) const { return Lit[static_cast<std::size_t>(y) * X + x] != 0; }
};

// The message (lines apart by "\n") on the type's points: in the font of
// fontHeight where given, else the tallest in which every line fits; where
// none does, the lowest in which the lines fit down, the lines then cut.
// Each line is centred, and the lines together.
TMessageLayout LayOutMessage(const TPanelType& type, std::string_view message,
                             std::optional<int> fontHeight = std::nullopt);

// The lit points a row, top first: "#" lit, "." not; none where not drawn.
std::vector<std::string> LitRows(const TMessageLayout& layout);

// The points' distance as a number, where the catalogue gives one.
std::optional<double> PointsDistanceOf(const TPanelType& type);

// The layout in words, for a reader who cannot see the drawing: "R80x16I:
// 80 × 16 red points, message in 2 lines of 13 characters, letters 53 mm
// high, readable from about 19 m".
std::string MessageDescription(const TPanelType& type, const TMessageLayout& layout,
                               TLedColor color);

}  // namespace katalog
