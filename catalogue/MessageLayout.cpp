/*
 * Turns a message into lit points, and into numbers and words about them. LayOutMessage splits the
 * text into lines of code points, chooses a font, cuts what exceeds the panel, then centres the
 * rest and draws it into Lit. LitRows and MessageDescription read the finished layout. Widths come
 * from the glyphs when text is cut and centred, but from W when capacity is stated. The derived
 * table values at the end use the same counting functions, so they agree with the layout's counts
 * in the lowest font.
 */
#include "MessageLayout.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Letters.h"
#include "MessageFonts.h"
#include "TableQuery.h"
#include "Utf8.h"

namespace katalog {
namespace {

// Indexed by the value of TLedColor, as ColorHexes is, and ColorNamed casts an index back to it: a
// colour added or moved in the enum must be added or moved in both arrays.
constexpr std::array ColorNames{"red",    "green", "amber",   "blue",
                                "yellow", "cyan",  "magenta", "white"};
constexpr std::array ColorHexes{"#ff3020", "#30e040", "#ffb000", "#3070ff",
                                "#fff040", "#40f0ff", "#ff40e0", "#ffffff"};

// A line's characters; a byte that begins none stands for itself as U+FFFD.
std::u32string CharactersOf(std::string_view line) {
    std::u32string characters;
    for (std::size_t index = 0; index < line.size();) {
        const TUtf8Character character = DecodeUtf8(line, index);
        characters.push_back(character.Length == 0 ? U'\uFFFD' : character.CodePoint);
        // A failed decode still steps one byte, without which the loop would not end.
        index += character.Length == 0 ? 1 : character.Length;
    }
    return characters;
}

// Gives at least one line: an empty message is one empty line, and "A\n" is "A" and an empty line,
// which takes up height like any other.
std::vector<std::u32string> LinesOfMessage(std::string_view message) {
    std::vector<std::u32string> lines;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = message.find('\n', begin);
        std::string_view line =
            message.substr(begin, end == std::string_view::npos ? end : end - begin);
        // Text with "\r\n" line ends would otherwise carry the "\r" into the layout as one more
        // character.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(CharactersOf(line));
        if (end == std::string_view::npos) {
            return lines;
        }
        begin = end + 1;
    }
}

// A character's width in the font; one it lacks is a box as wide as W.
int WidthIn(const TBitmapFont& font, char32_t code) {
    const std::optional<TGlyph> glyph = font.Glyph(code);
    return glyph ? glyph->Width : font.WidthOfW();
}

// How many of the line's characters fit in so many points across.
std::size_t CharactersFitting(const TBitmapFont& font, const std::u32string& line, int across) {
    int width = -1;  // no point between the first character and nothing
    for (std::size_t count = 0; count < line.size(); ++count) {
        // Each character brings the point before it, which the start at -1 cancels for the first.
        // With three characters 5 wide and 11 points across, the width goes 5, 11, 17, so two fit.
        width += 1 + WidthIn(font, line[count]);
        if (width > across) {
            return count;
        }
    }
    return line.size();
}

int LineWidth(const TBitmapFont& font, std::u32string_view line) {
    // An empty line is 0 wide rather than -1, which would count as a width when the line is
    // centred.
    int width = line.empty() ? 0 : -1;
    for (const char32_t code : line) {
        width += 1 + WidthIn(font, code);
    }
    return width;
}

// So many of a size, and one point between each two, in so many points:
// counted wide, as a catalogue's points may be as many as an int holds.
int Fitting(int size, int points) {
    return size > points ? 0 : static_cast<int>((points + 1LL) / (size + 1));
}

int LinesFitting(int height, int down) { return Fitting(height, down); }

// True only if nothing would be cut, down or across.
bool FitsWhole(const TBitmapFont& font, const std::vector<std::u32string>& lines, int across,
               int down) {
    if (LinesFitting(font.Height(), down) < static_cast<int>(lines.size())) {
        return false;
    }
    return std::all_of(lines.begin(), lines.end(), [&](const std::u32string& line) {
        return CharactersFitting(font, line, across) == line.size();
    });
}

// Empty only where a height was asked for and no font has it. An asked height is taken even if the
// message doesn't fit in it; LayOutMessage then cuts the lines.
std::optional<TBitmapFont> ChooseFont(const std::vector<std::u32string>& lines, int across,
                                      int down, std::optional<int> height) {
    if (height) {
        return MessageFontOfHeight(*height);
    }
    const std::span<const TBitmapFont> fonts = MessageFonts();
    // Walks from the tallest font down, so the first that fits is the tallest; this rests on
    // MessageFonts being in ascending order of height.
    for (auto font = fonts.rbegin(); font != fonts.rend(); ++font) {
        if (FitsWhole(*font, lines, across, down)) {
            return *font;
        }
    }
    // No font holds every line whole, so width is given up and the lowest font that keeps all the
    // lines is taken. If even the lowest can't hold them, it is used and lines are dropped.
    for (const TBitmapFont& font : fonts) {
        if (LinesFitting(font.Height(), down) >= static_cast<int>(lines.size())) {
            return font;
        }
    }
    return fonts.front();
}

void Draw(TMessageLayout& layout, const TBitmapFont& font, std::u32string_view line, int left,
          int top) {
    // Points outside the panel are dropped, which keeps the write within Lit whatever left and top
    // are.
    const auto light = [&layout](int x, int y) {
        if (x >= 0 && x < layout.X && y >= 0 && y < layout.Y) {
            layout.Lit[static_cast<std::size_t>(y) * layout.X + x] = 1;
        }
    };
    for (const char32_t code : line) {
        const std::optional<TGlyph> glyph = font.Glyph(code);
        const int width = WidthIn(font, code);
        for (int row = 0; row < font.Height(); ++row) {
            for (int column = 0; column < width; ++column) {
                // The box for a missing glyph leaves the top and bottom rows blank: in a font 7
                // high its edges are rows 1 and 5, with the sides in rows 2 to 4.
                const bool box =
                    (row == 1 || row == font.Height() - 2) ||
                    ((column == 0 || column == width - 1) && row > 1 && row < font.Height() - 2);
                if (glyph ? glyph->Lit(row, column) : box) {
                    light(left + column, top + row);
                }
            }
        }
        left += width + 1;
    }
}

// A byte that did not decode comes out as an encoded U+FFFD, not as it was in the message.
std::string Utf8Of(std::u32string_view characters) {
    std::string text;
    for (const char32_t code : characters) {
        AppendUtf8(text, code);
    }
    return text;
}

// Counted in W, so a line of narrower letters can hold more characters than this says.
void Count(TMessageLayout& layout, const TBitmapFont& font, int& characters, int& lines) {
    characters = Fitting(font.WidthOfW(), layout.X);
    lines = LinesFitting(font.Height(), layout.Y);
}

// Whole mm, a half up, as the page's script rounds too.
std::string Number(double value) { return std::to_string(std::lround(value)); }

}  // namespace

std::string_view ColorName(TLedColor color) { return ColorNames[static_cast<std::size_t>(color)]; }
std::string_view ColorHex(TLedColor color) { return ColorHexes[static_cast<std::size_t>(color)]; }

std::optional<TLedColor> ColorNamed(std::string_view name) {
    for (std::size_t index = 0; index < ColorNames.size(); ++index) {
        if (EqualIgnoringAsciiCase(name, ColorNames[index])) {
            return static_cast<TLedColor>(index);
        }
    }
    return std::nullopt;
}

// The letters are looked for anywhere in the name and in upper case only. F is tested first, so a
// name with both F and C gets the seven colours.
std::vector<TLedColor> ColorsOfName(std::string_view name) {
    using enum TLedColor;
    if (name.find('F') != std::string_view::npos) {
        return {Red, Green, Blue, Yellow, Cyan, Magenta, White};
    }
    if (name.find('C') != std::string_view::npos) {
        return {Red, Green, Amber};
    }
    return {Red};
}

// Zero, negative, infinite and NaN distances count as none, so callers can multiply by the result
// without checking it again.
std::optional<double> PointsDistanceOf(const TPanelType& type) {
    const std::optional<double> distance = DecimalOf(type.PointsDistance);
    return distance && *distance > 0 && std::isfinite(*distance) ? distance : std::nullopt;
}

TMessageLayout LayOutMessage(const TPanelType& type, std::string_view message,
                             std::optional<int> fontHeight) {
    TMessageLayout layout;
    // Negative counts become 0, since they size Lit and index it.
    layout.X = std::max(0, type.XPoints);
    layout.Y = std::max(0, type.YPoints);
    std::vector<std::u32string> lines = LinesOfMessage(message);
    const std::optional<TBitmapFont> font = ChooseFont(lines, layout.X, layout.Y, fontHeight);
    // Filled before the font is checked, so the counts in the lowest font are there even when the
    // asked height has no font.
    Count(layout, MessageFonts().front(), layout.CountingCharactersPerLine, layout.CountingLines);
    // ChooseFont gives none only for an asked height, so fontHeight holds a value here.
    if (!font) {
        layout.Problems.push_back("there is no font " + std::to_string(*fontHeight) +
                                  " points high");
        return layout;
    }
    layout.FontHeight = font->Height();
    Count(layout, *font, layout.CharactersPerLine, layout.Lines);
    // Both values are set together or not at all, and MessageDescription relies on that. A font 7
    // high at 7.62 mm gives letters of 53.34 mm, and 53.34 * 0.35 = 18.67 is rounded to 19 m.
    if (const std::optional<double> distance = PointsDistanceOf(type)) {
        layout.LetterHeight = font->Height() * *distance;
        layout.ReadingDistance =
            static_cast<int>(std::lround(*layout.LetterHeight * ReadingMetresPerMillimetre));
    }
    // Lines is 0 where the font is taller than the panel; then every line is dropped and
    // MessageLines stays empty.
    const std::size_t shownLines = std::min(lines.size(), static_cast<std::size_t>(layout.Lines));
    if (shownLines < lines.size()) {
        layout.Problems.push_back("doesn't fit: " + std::to_string(shownLines) + " of " +
                                  std::to_string(lines.size()) + " lines");
        lines.resize(shownLines);
    }
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const std::size_t fitting = CharactersFitting(*font, lines[index], layout.X);
        if (fitting < lines[index].size()) {
            layout.Problems.push_back("doesn't fit: " + std::to_string(fitting) + " of " +
                                      std::to_string(lines[index].size()) + " characters on line " +
                                      std::to_string(index + 1));
            lines[index].resize(fitting);
        }
        // Looked for after the cut, so a character that isn't shown isn't reported.
        for (const char32_t code : lines[index]) {
            if (!font->Glyph(code) &&
                std::find(layout.Unsupported.begin(), layout.Unsupported.end(), code) ==
                    layout.Unsupported.end()) {
                layout.Unsupported.push_back(code);
            }
        }
        layout.MessageLines.push_back(Utf8Of(lines[index]));
    }
    // Multiplied as long long, since two large ints could overflow. The numbers and texts are
    // filled by now; Lit stays empty, and LitAt must not be called on it.
    if (static_cast<long long>(layout.X) * layout.Y > MostPointsDrawn) {
        layout.Problems.push_back("too many points to draw");
        return layout;
    }
    layout.Lit.assign(static_cast<std::size_t>(layout.X) * layout.Y, 0);
    const int block = lines.empty() ? 0 : static_cast<int>(lines.size()) * (font->Height() + 1) - 1;
    int top = (layout.Y - block) / 2;
    for (const std::u32string& line : lines) {
        // The line was cut to at most X points, so left is not negative; an odd spare point goes
        // to the right.
        Draw(layout, *font, line, (layout.X - LineWidth(*font, line)) / 2, top);
        top += font->Height() + 1;
    }
    return layout;
}

std::vector<std::string> LitRows(const TMessageLayout& layout) {
    std::vector<std::string> rows;
    // Lit is tested first because LitAt would read from an empty vector where the panel was not
    // drawn.
    for (int y = 0; !layout.Lit.empty() && y < layout.Y; ++y) {
        std::string row;
        for (int x = 0; x < layout.X; ++x) {
            row += layout.LitAt(x, y) ? '#' : '.';
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string MessageDescription(const TPanelType& type, const TMessageLayout& layout,
                               TLedColor color) {
    std::string text = type.Name + ": " + std::to_string(layout.X) + " \u00D7 " +
                       std::to_string(layout.Y) + " " + std::string(ColorName(color)) + " points";
    if (layout.FontHeight == 0 || layout.MessageLines.empty()) {
        return text + ", no message";
    }
    const std::size_t lines = layout.MessageLines.size();
    text += ", message in " + std::to_string(lines) + (lines == 1 ? " line" : " lines") + " of " +
            std::to_string(layout.CharactersPerLine) + " characters";
    if (layout.LetterHeight) {
        text += ", letters " + Number(*layout.LetterHeight) + " mm high, readable from about " +
                std::to_string(*layout.ReadingDistance) + " m";
    }
    for (const std::string& problem : layout.Problems) {
        text += "; " + problem;
    }
    return text;
}

// Derived for every record as the table is read: the counting font's
// sizes are looked up once.
void CharactersPerLineOf(const TPanelType& type, std::string& value) {
    static const int width = MessageFonts().front().WidthOfW();
    // The same font, clamp and formula as CountingCharactersPerLine in LayOutMessage; change them
    // together.
    value = std::to_string(Fitting(width, std::max(0, type.XPoints)));
}

void LinesOf(const TPanelType& type, std::string& value) {
    static const int height = MessageFonts().front().Height();
    value = std::to_string(LinesFitting(height, std::max(0, type.YPoints)));
}

// The height of one line in the tallest font the panel's rows can hold, whatever its width. The
// fonts ascend, so the last that fits wins. The value is empty without a usable distance or where
// even the lowest font is too tall.
void LetterHeightOf(const TPanelType& type, std::string& value) {
    const std::optional<double> distance = PointsDistanceOf(type);
    int tallest = 0;
    for (const TBitmapFont& font : MessageFonts()) {
        tallest = font.Height() <= type.YPoints ? font.Height() : tallest;
    }
    if (distance && tallest > 0) {
        value = Number(tallest * *distance);
    } else {
        value.clear();
    }
}

}  // namespace katalog
