// The maker's round trip: what build and check say of a spreadsheet's CSV.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "AtomicFile.h"
#include "Fixtures.h"
#include "KtlRunner.h"
#include "MakerCsv.h"

namespace katalog {
namespace {

using testing::Header;
using testing::Ktl;
using testing::Lines;
using testing::ReadBytes;
using testing::Row;
using testing::Sample;
using testing::TemporaryDirectory;
using testing::TOutcome;

void Write(const std::string& file, const std::string& text) {
    std::ofstream(testing::PathOf(file), std::ios::binary) << text;
}

// Rows a build takes but a maker would want to hear of, each with what
// build says of it; the same rows check reports by their row.
struct TWarningCase {
    std::string Row;
    std::string Warning;  // after "ktl: in.csv:3: "
};

const TWarningCase WarningCases[] = {
    {Row("R2"), "warning: duplicate name \"R2\", first at row 2"},
    {Row("R3", "0"), "warning: \"R3\": Width is 0"},
    {"R4,840,200,1,80,16,1280,1-0-0,800,90,RS 485,8,12 V,230 V,glass,-3,10",
     "warning: \"R4\": Weight is negative (-3)"},
    {"R5,840,200,1,80,16,9999,1-0-0,800,90,RS 485,8,12 V,230 V,glass,5,10",
     "warning: \"R5\": TotalNumberPoints is 9999, not X \u00D7 Y = 80 \u00D7 16 = 1280"},
    {"R6,840,200,3,80,16,1280,1-0-0,800,90,RS 485,8,12 V,230 V,glass,5,10",
     "warning: \"R6\": NumberOfColors is 3, where the name gives Red (1)"},
    {"F7,840,200,3,80,16,1280,1-1-1,800,90,RS 485,8,12 V,230 V,glass,5,10",
     "warning: \"F7\": NumberOfColors is 3, where the name gives Red, Green, Blue (more than 3)"},
    {"R8,840,200,1,80,16,1280,1-0-0,800,90,\"RS\n485\",8,12 V,230 V,glass,5,10",
     "warning: Programing of \"R8\": control character \\n"},
};

TEST(KtlMakerTest, BuildWarnsOfImplausibleRowsAndStillWrites) {
    for (const TWarningCase& test : WarningCases) {
        SCOPED_TRACE(test.Warning);
        TemporaryDirectory directory;
        const std::string folder = directory.Path().string();
        const std::string first =
            test.Warning.find("duplicate") != std::string::npos ? Row("R2") : Row("R1");
        Write(directory.File("in.csv"), Header + "\n" + first + "\n" + test.Row + "\n");
        const TOutcome build = Ktl({"build", "in.csv", "out.ktl"}, folder);
        EXPECT_EQ(build.Status, 0);
        EXPECT_EQ(build.Error, "ktl: in.csv:3: " + test.Warning + "\n");
        EXPECT_EQ(Lines(Ktl({"list", "-f", "out.ktl"}, folder).Out).size(), 2u);

        // --strict: the warning is an error, and nothing is written.
        const TOutcome strict = Ktl({"build", "--strict", "in.csv", "strict.ktl"}, folder);
        EXPECT_EQ(strict.Status, 2);
        EXPECT_EQ(strict.Error, "ktl: in.csv:3: " + test.Warning +
                                    "\nktl: strict.ktl was not written (--strict: a warning is "
                                    "an error)\n");
        EXPECT_FALSE(std::filesystem::exists(testing::PathOf(directory.File("strict.ktl"))));
    }
}

// A row's warnings come in the order of its columns, wherever those are.
TEST(KtlMakerTest, ARowsWarningsComeInTheOrderOfItsColumns) {
    TemporaryDirectory directory;
    Write(directory.File("in.csv"),
          "Weight,Name,Width,Height,NumberOfColors,XPoints,YPoints,TotalNumberPoints,LEDPoint,"
          "Luminous,FullViewAngle,Programing,NumberOfFonts,SourceForPanel,SourceForAdapter,Cover,"
          "PointsDistance\n"
          "5,R1,840,200,1,80,16,1280,1-0-0,800,90,RS 485,8,12 V,230 V,glass,10\n"
          "-3,R1,0,200,3,80,16,1280,1-0-0,800,90,RS 485,8,12 V,230 V,glass,10\n");
    const TOutcome build = Ktl({"build", "in.csv", "out.ktl"}, directory.Path().string());
    EXPECT_EQ(build.Status, 0);
    EXPECT_EQ(
        Lines(build.Error),
        (std::vector<std::string>{
            "ktl: in.csv:3: warning: \"R1\": Weight is negative (-3)",
            "ktl: in.csv:3: warning: duplicate name \"R1\", first at row 2",
            "ktl: in.csv:3: warning: \"R1\": Width is 0",
            "ktl: in.csv:3: warning: \"R1\": NumberOfColors is 3, where the name gives Red (1)"}));
}

TEST(KtlMakerTest, CheckTakesACsvAndReportsByRow) {
    TemporaryDirectory directory;
    const std::string folder = directory.Path().string();
    // Row 3 is refused, row 4 is empty, row 5 repeats row 2's name and row 6
    // has no width: all reported by their row, in row order.
    Write(directory.File("types.CSV"), Header + "\n" + Row("R1") + "\n" + Row("R2", "wide") + "\n" +
                                           std::string(16, ',') + "\n" + Row("R1") + "\n" +
                                           Row("R9", "0") + "\n");
    const TOutcome check = Ktl({"check", "types.CSV"}, folder);
    EXPECT_EQ(check.Status, 1);
    EXPECT_EQ(check.Error, "");
    EXPECT_EQ(Lines(check.Out),
              (std::vector<std::string>{
                  "types.CSV:2: warning: \"R1\" is listed only by All: Y = 16 is none of the "
                  "window's Y choices",
                  "types.CSV:3: B (Width): \"wide\" is not a whole number",
                  "types.CSV:5: duplicate name \"R1\", first at row 2",
                  "types.CSV:5: warning: \"R1\" is listed only by All: Y = 16 is none of the "
                  "window's Y choices",
                  "types.CSV:6: warning: \"R9\": Width is 0",
                  "types.CSV:6: warning: \"R9\" is listed only by All: Y = 16 is none of the "
                  "window's Y choices",
                  "types.CSV: 3 types (1 empty row skipped), 2 findings, 4 warnings"}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.Path()),
                            std::filesystem::directory_iterator()),
              1);  // nothing written

    const nlohmann::json json =
        nlohmann::json::parse(Ktl({"check", "--json", "-f", "types.CSV"}, folder).Out);
    EXPECT_EQ(json["rows"], 3);
    ASSERT_EQ(json["findings"].size(), 2u);
    EXPECT_EQ(json["findings"][0]["row"], 3);
    EXPECT_EQ(json["findings"][0]["field"], "Width");
    EXPECT_EQ(json["findings"][1]["kind"], "duplicate");
    EXPECT_EQ(json["warnings"].size(), 4u);

    // The sample's own CSV has no findings; a CSV is known by its text
    // too, whatever its name.
    Write(directory.File("sample.txt"), Ktl({"dump", "-f", Sample}).Out);
    const TOutcome sample = Ktl({"check", "sample.txt"}, folder);
    EXPECT_EQ(sample.Status, 0);
    EXPECT_EQ(Lines(sample.Out).back(), "sample.txt: 41 types, no findings, 10 warnings");
    EXPECT_EQ(Ktl({"check", Sample}).Status, 0);  // a catalogue is still a catalogue
    const TOutcome missing = Ktl({"check", "gone.csv"}, folder);
    EXPECT_EQ(missing.Status, 2);
    EXPECT_EQ(missing.Out, "");
    EXPECT_NE(missing.Error.find("ktl: gone.csv: "), std::string::npos) << missing.Error;
}

// Spreadsheets save "Unicode text" as UTF-16 with its byte order mark.
std::string Utf16(const std::string& ascii, bool little) {
    std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
    for (const char c : ascii) {
        bytes += little ? std::string{c, '\0'} : std::string{'\0', c};
    }
    return bytes;
}

// A CSV's texts are read in the encoding all of them read in: Windows-1250
// whose first rows happen to be UTF-8 is Windows-1250, and a row that reads
// as UTF-8 among Windows-1250 ones is named.
TEST(KtlMakerTest, TheEncodingIsTheOneTheTextsReadIn) {
    TemporaryDirectory directory;
    const std::string here = directory.Path().string();
    const auto withCover = [](const std::string& name, const std::string& cover) {
        std::string row = Row(name);
        return row.replace(row.find("glass"), 5, cover) + "\r\n";
    };
    // "MÓŽE" in Windows-1250 is D3 8E, which UTF-8 reads as a Cyrillic
    // letter: rows of it, more than the first piece read, then "číre".
    std::string moze = Header + "\r\n";
    for (int row = 0; moze.size() < (std::size_t{256} << 10); ++row) {
        moze += withCover("R" + std::to_string(row),
                          "M\xD3\x8E"
                          "E");
    }
    Write(directory.File("moze.csv"), moze + withCover("C1", "\xE8\xEDre"));
    const TOutcome built = Ktl({"build", "moze.csv", "moze.ktl"}, here);
    EXPECT_EQ(built.Status, 0) << built.Error.substr(0, 300);
    EXPECT_NE(Ktl({"show", "-f", "moze.ktl", "R0"}, here).Out.find("Cover:\tM\u00D3\u017DE"),
              std::string::npos);
    EXPECT_NE(Ktl({"show", "-f", "moze.ktl", "C1"}, here).Out.find("Cover:\t\u010D\u00EDre"),
              std::string::npos);
    // "číre" in Windows-1250, then in UTF-8.
    Write(directory.File("mixed.csv"),
          Header + "\r\n" + withCover("R1", "\xE8\xEDre") + withCover("R2", "\u010D\u00EDre"));
    const TOutcome mixed = Ktl({"build", "mixed.csv", "mixed.ktl"}, here);
    EXPECT_EQ(mixed.Status, 0) << mixed.Error;
    EXPECT_NE(mixed.Error.find("mixed.csv:3: warning: the row reads as UTF-8"), std::string::npos)
        << mixed.Error;
    EXPECT_EQ(Ktl({"build", "--strict", "mixed.csv", "strict.ktl"}, here).Status, 2);
    EXPECT_EQ(Ktl({"build", "--encoding", "utf-8", "mixed.csv", "utf8.ktl"}, here).Status, 2);
}

// A spreadsheet that saves a wider range than its table: empty columns
// after the last heading, however many, are spare; a text in one of them,
// however far right, is named by its column.
TEST(KtlMakerTest, EmptyColumnsAfterTheLastHeadingAreSpare) {
    TemporaryDirectory directory;
    const std::string here = directory.Path().string();
    for (const std::size_t spare : {47, 48, 100}) {
        SCOPED_TRACE(spare);
        Write(directory.File("wide.csv"), Header + std::string(spare, ',') + "\r\n" + Row("R1") +
                                              std::string(spare, ',') + "\r\n");
        const TOutcome built = Ktl({"build", "wide.csv", "wide.ktl"}, here);
        EXPECT_EQ(built.Status, 0) << built.Error;
    }
    Write(directory.File("text.csv"), Header + std::string(80, ',') + "\r\n" + Row("R1") +
                                          std::string(70, ',') + "x" + std::string(10, ',') +
                                          "\r\n");
    const TOutcome refused = Ktl({"build", "text.csv", "text.ktl"}, here);
    EXPECT_EQ(refused.Status, 2);
    EXPECT_NE(refused.Error.find("text.csv:2: CI: a text under no heading"), std::string::npos)
        << refused.Error;
}

// A text a spreadsheet would take for a formula gets an apostrophe before
// it in the spreadsheet's form alone, which build takes off again: the round
// trip is exact. Numbers stay numbers; dump's own CSV keeps every text as it
// is; check warns of such texts.
TEST(KtlMakerTest, TheSpreadsheetsFormGuardsTextsThatLookLikeFormulas) {
    TemporaryDirectory directory;
    const std::string here = directory.Path().string();
    TPanelType formula = testing::MakeType("R1");
    formula.Cover = "=1+1";
    formula.Programing = "@SUM(A1)";
    formula.LEDPoint = "'quoted";
    formula.Luminous = "+5";
    formula.SourceForPanel = "-12 V";
    formula.Weight = -3;
    WriteCatalogue(directory.File("Types.ktl"), {formula, testing::MakeType("R2")});
    const std::vector<unsigned char> before = ReadBytes(directory.File("Types.ktl"));
    ASSERT_EQ(
        Ktl({"dump", "--delimiter", ";", "--encoding", "windows-1250", "-o", "sheet.csv"}, here)
            .Status,
        0);
    const std::vector<unsigned char> sheet = ReadBytes(directory.File("sheet.csv"));
    const std::string text(sheet.begin(), sheet.end());
    for (const std::string guarded :
         {";'=1+1;", ";'@SUM(A1);", ";''quoted;", ";'+5;", ";'-12 V;"}) {
        EXPECT_NE(text.find(guarded), std::string::npos) << guarded << " in " << text;
    }
    EXPECT_NE(text.find(";-3;"), std::string::npos);  // a number, as it is
    ASSERT_EQ(Ktl({"build", "sheet.csv", "back.ktl"}, here).Status, 0);
    EXPECT_EQ(ReadBytes(directory.File("back.ktl")), before);
    const TOutcome plain = Ktl({"dump"}, here);
    EXPECT_NE(plain.Out.find(",=1+1,"), std::string::npos) << plain.Out;
    const TOutcome check = Ktl({"check"}, here);
    EXPECT_NE(check.Out.find("Cover begins with \"=\", which a spreadsheet takes for a formula"),
              std::string::npos)
        << check.Out;
}

TEST(KtlMakerTest, Utf16IsReadLikeUtf8) {
    TemporaryDirectory directory;
    const std::string folder = directory.Path().string();
    const std::string csv = Ktl({"dump", "-f", Sample}).Out;
    for (const bool little : {true, false}) {
        SCOPED_TRACE(little);
        Write(directory.File("in.csv"), Utf16(csv, little));
        const TOutcome build = Ktl({"build", "in.csv", "out.ktl"}, folder);
        ASSERT_EQ(build.Status, 0) << build.Error;
        EXPECT_EQ(ReadBytes(directory.File("out.ktl")), ReadBytes(Sample));
    }
    // "Čo" with its first character's surrogate half alone, then an odd byte.
    for (const auto& [bytes, message] :
         {std::pair<std::string, std::string>{std::string("\xFF\xFEN\0\0\xDC", 6),
                                              "in.csv: byte 4: half a UTF-16 character without "
                                              "its other half"},
          {Utf16(csv, true) + "x", "in.csv: ends in half a UTF-16 character"}}) {
        SCOPED_TRACE(message);
        Write(directory.File("in.csv"), bytes);
        const TOutcome build = Ktl({"build", "in.csv", "bad.ktl"}, folder);
        EXPECT_EQ(build.Status, 2);
        EXPECT_EQ(Lines(build.Error).front(), "ktl: " + message);
        EXPECT_FALSE(std::filesystem::exists(testing::PathOf(directory.File("bad.ktl"))));
    }
}

#ifndef _WIN32
// A build run by hand ends in one line on the terminal; a script's build
// stays silent.
// A build over a catalogue says what it replaces, by name in --json, and
// warns where more than half the types go, which --strict refuses.
TEST(KtlMakerTest, ABuildSaysWhatItReplaces) {
    TemporaryDirectory directory;
    const std::string folder = directory.Path().string();
    std::string full = Header + "\n";
    for (int type = 1; type <= 10; ++type) {
        full += Row("R" + std::to_string(type)) + "\n";
    }
    Write(directory.File("full.csv"), full);
    ASSERT_EQ(Ktl({"build", "full.csv", "Types.ktl"}, folder).Status, 0);
    const std::vector<unsigned char> before = ReadBytes(directory.File("Types.ktl"));
    Write(directory.File("few.csv"),
          Header + "\n" + Row("R1") + "\n" + Row("R2", "900") + "\n" + Row("N1") + "\n");
    const TOutcome strict = Ktl({"build", "--strict", "few.csv", "Types.ktl"}, folder);
    EXPECT_EQ(strict.Status, 2);
    EXPECT_NE(strict.Error.find("warning: 8 of the 10 types of Types.ktl are not in few.csv"),
              std::string::npos)
        << strict.Error;
    EXPECT_EQ(ReadBytes(directory.File("Types.ktl")), before);
    const TOutcome built = Ktl({"build", "--json", "few.csv", "Types.ktl"}, folder);
    ASSERT_EQ(built.Status, 0) << built.Error;
    const nlohmann::json summary = nlohmann::json::parse(built.Out);
    EXPECT_EQ(summary.at("written"), 3);
    EXPECT_EQ(summary.at("replacing"), 10);
    EXPECT_EQ(summary.at("added"), nlohmann::json({"N1"}));
    EXPECT_EQ(summary.at("changed"), nlohmann::json({"R2"}));
    EXPECT_EQ(summary.at("removed"),
              nlohmann::json({"R10", "R3", "R4", "R5", "R6", "R7", "R8", "R9"}));
    // On a terminal, in its closing line.
    ASSERT_EQ(Ktl({"build", "full.csv", "Types.ktl"}, folder).Status, 0);
    const TOutcome shown = testing::RunProgram(
        {"script", "-qec", testing::KtlPath + " build few.csv Types.ktl 2>&1", "/dev/null"},
        folder);
    EXPECT_NE(shown.Out.find("Types.ktl: 3 types written, replacing 10 (1 added, 8 removed, 1 "
                             "changed, 1 warning)\r\n"),
              std::string::npos)
        << shown.Out;
}

TEST(KtlMakerTest, ABuildOnATerminalSaysWhatItWrote) {
    TemporaryDirectory directory;
    const std::string folder = directory.Path().string();
    Write(directory.File("in.csv"), Header + "\n" + Row("R1") + "\n" + Row("R2", "0") + "\n" +
                                        std::string(16, ',') + "\n" + std::string(18, ',') + "\n" +
                                        Row("R3") + "\n");
    // script(1) gives the build a terminal of its own.
    const auto onTerminal = [&](const std::string& options) {
        return testing::RunProgram(
            {"script", "-qec", testing::KtlPath + " build " + options + " in.csv out.ktl 2>&1",
             "/dev/null"},
            folder);
    };
    const TOutcome shown = onTerminal("");
    ASSERT_EQ(shown.Status, 0) << shown.Error;
    EXPECT_NE(shown.Out.find("out.ktl: 3 types written (2 empty rows skipped, 1 warning)\r\n"),
              std::string::npos)
        << shown.Out;
    EXPECT_EQ(onTerminal("-q").Out.find("written"), std::string::npos);
    EXPECT_EQ(Ktl({"build", "in.csv", "out.ktl"}, folder).Error,
              "ktl: in.csv:3: warning: \"R2\": Width is 0\n");
}
#endif

}  // namespace
}  // namespace katalog
