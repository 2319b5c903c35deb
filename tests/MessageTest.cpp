// A message on a panel's points, by the shared cases the core, ktl preview
// and the page are held to: the font chosen, lines centred and cut, Slovak
// letters, boxes, and the figures a buyer reads.
#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "FixtureTypes.h"
#include "MessageDrawing.h"
#include "MessageFonts.h"
#include "MessageLayout.h"
#include "Properties.h"

namespace katalog::testing {
namespace {

// An absent value becomes JSON null, so it compares equal to a null in the fixture. A present one
// becomes a plain number.
nlohmann::json Optional(const std::optional<double>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json();
}

TEST(MessageTest, TheSharedCases) {
    const nlohmann::json fixture = MessageCases();
    // The cases and the columns below name their types, so the types are kept by name. Of two
    // types with one name the later would win, and a name the fixture does not define makes at()
    // throw, which fails the test.
    std::map<std::string, TPanelType> types;
    for (const TPanelType& type : TypesOfJson(fixture["types"])) {
        types[type.Name] = type;
    }
    for (const nlohmann::json& item : fixture["cases"]) {
        SCOPED_TRACE(item["case"].get<std::string>());
        const TPanelType& type = types.at(item["type"]);
        // A case without fontHeight passes no height, which leaves the choice of font to the
        // layout. A case with one asks for that height.
        const std::optional<int> height =
            item.contains("fontHeight") ? std::optional<int>(item["fontHeight"]) : std::nullopt;
        const TMessageLayout layout =
            LayOutMessage(type, item["message"].get<std::string>(), height);
        const nlohmann::json& expect = item["expect"];
        EXPECT_EQ(layout.FontHeight, expect["fontHeight"]);
        EXPECT_EQ(layout.CharactersPerLine, expect["charactersPerLine"]);
        EXPECT_EQ(layout.Lines, expect["lines"]);
        EXPECT_EQ(layout.CountingCharactersPerLine, expect["countingCharactersPerLine"]);
        EXPECT_EQ(layout.CountingLines, expect["countingLines"]);
        EXPECT_EQ(Optional(layout.LetterHeight), expect["letterHeight"]);
        EXPECT_EQ(
            layout.ReadingDistance ? nlohmann::json(*layout.ReadingDistance) : nlohmann::json(),
            expect["readingDistance"]);
        EXPECT_EQ(layout.MessageLines, expect["shown"].get<std::vector<std::string>>());
        EXPECT_EQ(layout.Problems, expect["problems"].get<std::vector<std::string>>());
        // Only the number of unsupported characters is compared, not which ones they are.
        EXPECT_EQ(layout.Unsupported.size(), expect["unsupported"].size());
        // The picture is compared point by point only in the cases that spell out their rows.
        if (expect.contains("rows")) {
            EXPECT_EQ(LitRows(layout), expect["rows"].get<std::vector<std::string>>());
        }
    }
    // The same figures as catalogue columns are texts. The expected number is dumped as JSON, so
    // 16 must come out as "16", and a null in the fixture stands for an empty text.
    for (const auto& [name, columns] : fixture["columns"].items()) {
        for (const std::string field : {"Characters", "Lines", "LetterHeight"}) {
            const std::string value = ValueOf(types.at(name), Properties[*PropertyNamed(field)]);
            EXPECT_EQ(value, columns[field].is_null() ? "" : columns[field].dump())
                << name << field;
        }
    }
}

// The fonts are expected with the 7-point one first and the 32-point one last. Each must have a
// glyph for printable ASCII, 0x20 to 0x7E, and for the accented letters listed. The loop stops
// before 0x7F, which is a control character.
TEST(MessageTest, EveryFontDrawsEverySlovakAndCzechLetter) {
    const std::u32string letters = U"áäčďéěíĺľňóôŕřšťúůýžÁÄČĎÉĚÍĹĽŇÓÔŔŘŠŤÚŮÝŽ";
    ASSERT_EQ(MessageFonts().front().Height(), 7);
    ASSERT_EQ(MessageFonts().back().Height(), 32);
    for (const TBitmapFont& font : MessageFonts()) {
        for (char32_t code = 0x20; code < 0x7F; ++code) {
            EXPECT_TRUE(font.Glyph(code))
                << font.Height() << " U+" << std::hex << static_cast<unsigned>(code);
        }
        for (const char32_t code : letters) {
            EXPECT_TRUE(font.Glyph(code))
                << font.Height() << " U+" << std::hex << static_cast<unsigned>(code);
        }
    }
}

// Outside input: a catalogue's points may be anything.
TEST(MessageTest, PointsNoPanelHasAreDescribedNotDrawn) {
    TPanelType type;
    type.Name = "R";
    // A negative width, no points at all, a product of 2^60 that overflows a 32-bit int, and three
    // rows, fewer than the 7 of the shortest font.
    for (const auto& [across, down] :
         {std::pair{-5, 16}, std::pair{0, 0}, std::pair{1 << 30, 1 << 30}, std::pair{80, 3}}) {
        type.XPoints = across;
        type.YPoints = down;
        const TMessageLayout layout = LayOutMessage(type, "Linka 12");
        // However large the stated size, the lit points stay within the limit. The layout must
        // name a problem, and the drawing must still be a finished SVG document.
        EXPECT_LE(layout.Lit.size(), static_cast<std::size_t>(MostPointsDrawn));
        EXPECT_FALSE(layout.Problems.empty()) << across << " x " << down;
        EXPECT_NE(MessageSvg({{type, layout, TLedColor::Red}}).find("</svg>"), std::string::npos);
        for (const std::string field : {"Characters", "Lines", "LetterHeight"}) {
            // The value is dropped on purpose. The call only has to return, as an exception would
            // fail the test.
            ValueOf(type, Properties[*PropertyNamed(field)]);  // a number, whatever the points
        }
    }
}

// The figures follow from the pitch: 80 points in lines of 16 characters give 5 columns each, and
// 7 points of 7.62 mm are 53.34 mm, told as 53.
TEST(MessageTest, TheDrawingIsToScaleAndSaysItInWords) {
    TPanelType wide;
    wide.Name = "R80x16I";
    wide.XPoints = 80;
    wide.YPoints = 16;
    wide.PointsDistance = "7.62";
    wide.Width = 650;
    wide.Height = 162;
    const TMessageLayout layout = LayOutMessage(wide, "Linka 12\n10:45");
    EXPECT_EQ(MessageDescription(wide, layout, TLedColor::Red),
              "R80x16I: 80 \u00D7 16 red points, message in 2 lines of 16 characters, letters "
              "53 mm high, readable from about 19 m");
    const TPanelGeometry at = GeometryOf(wide);
    // The points are centred across the panel: 80 × 7.62 is 609.6 mm, which leaves 20.2 mm of the
    // 650 on either side.
    EXPECT_DOUBLE_EQ(at.Left, (650 - 80 * 7.62) / 2);
    EXPECT_DOUBLE_EQ(at.Pitch, 7.62);
    TPanelType narrow = wide;
    narrow.Name = "R40x16I";
    narrow.Width = 325;
    const std::string svg = MessageSvg(
        {{wide, layout, TLedColor::Red}, {narrow, LayOutMessage(narrow, "A"), TLedColor::Red}});
    // One mm a unit: the two outlines at their widths, side by side.
    EXPECT_NE(svg.find("width=\"650\" height=\"162\""), std::string::npos);
    EXPECT_NE(svg.find("width=\"325\" height=\"162\""), std::string::npos);
    // The width adds up as 20 + 650 + 40 + 325 + 20 = 1055: a margin at each end and a gap between
    // the panels.
    EXPECT_NE(svg.find("viewBox=\"0 0 1055 "), std::string::npos) << svg.substr(0, 200);
    EXPECT_NE(svg.find("<desc>R80x16I: 80 \u00D7 16 red points"), std::string::npos);
    // The lit points one path, not an element each.
    EXPECT_LT(svg.size(), 20'000u);
}

}  // namespace
}  // namespace katalog::testing
