// The ktl command, run as a user runs it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "AtomicFile.h"
#include "CatalogReader.h"
#include "CodePage.h"
#include "FixtureTypes.h"
#include "Fixtures.h"
#include "KtlRunner.h"
#include "Scan.h"

namespace katalog {
namespace {

using testing::MakeType;
using testing::ReadBytes;
using testing::RecordsOf;
using testing::TemporaryDirectory;
using testing::WriteBytes;

using testing::Ktl;
using testing::KtlPath;
using testing::Lines;
using testing::Sample;
using testing::SlashPath;
using testing::TOutcome;

// Runs the ktl command with chosen arguments, current directory and standard input, and checks its
// exit status, its two output streams and the files it leaves. The tests share one convention:
// status 0 is success, warnings included, 1 means an unknown or ambiguous name or findings of
// check, and 2 means wrong usage or a file that cannot be used. Catalogues come from the sample,
// which is only read, or are written into a temporary directory, from types where these can
// express the case and as raw bytes where they cannot. Status is mostly asserted first, so that
// later steps do not parse the output of a failed run.
TEST(KtlTest, ListAndSearchOverTheSample) {
    const TOutcome all = Ktl({"list", "-f", Sample});
    ASSERT_EQ(all.Status, 0) << all.Error;
    const std::vector<std::string> names = Lines(all.Out);
    EXPECT_GE(names.size(), 40u);
    EXPECT_EQ(names.front(), "R80x8I");

    const TOutcome search = Ktl({"search", "-f", Sample, "--color-code", "FH", "--brightness",
                                 "HIGH", "--x-points", "144", "--y-points", "130"});
    ASSERT_EQ(search.Status, 0) << search.Error;
    EXPECT_EQ(search.Out, "FH144x130\n");
    for (const char* brightness : {"high", "High"}) {  // any letter case
        EXPECT_EQ(Ktl({"search", "-f", Sample, "--color-code", "FH", "--brightness", brightness,
                       "--x-points", "144", "--y-points", "130"})
                      .Out,
                  search.Out)
            << brightness;
    }
    // A search without criteria excludes nothing, so it must print exactly what list prints.
    EXPECT_EQ(Ktl({"search", "-f", Sample}).Out, all.Out);

    // The default file is Types.ktl in the current directory.
    const std::string sampleDirectory = std::filesystem::path(Sample).parent_path().string();
    EXPECT_EQ(Ktl({"list"}, sampleDirectory).Out, all.Out);

    // A catalogue large enough to be read on several threads lists in file order too.
    TemporaryDirectory directory;
    std::vector<TPanelType> types;
    std::string expected;
    // Enough records for one block more than the read-ahead threshold, and five over. The division
    // drops less than one record, so the five make sure that the file is longer than that many
    // whole blocks.
    for (std::size_t index = 0;
         index < (ScanReadAheadFromBlocks + 1) * CatalogReader::DefaultBlockSize / RecordSize + 5;
         ++index) {
        // The index makes each name unique, so blocks put together in the wrong order, lost or
        // read twice would change the output.
        types.push_back(MakeType((index % 2 == 0 ? "Č" : "R") + std::to_string(index)));
        expected += types.back().Name + "\n";
    }
    WriteCatalogue(directory.File("Types.ktl"), types);
    const TOutcome large = Ktl({"list"}, directory.Path().string());
    ASSERT_EQ(large.Status, 0) << large.Error;
    // Compared as a bool so that a failure prints the two sizes and not both lists in full.
    EXPECT_TRUE(large.Out == expected) << large.Out.size() << " bytes against " << expected.size();
    EXPECT_EQ(Ktl({"search"}, directory.Path().string()).Out, expected);
}

TEST(KtlTest, ShowPrintsTheSheetAsTextAndJson) {
    const TOutcome text = Ktl({"show", "FH96x48", "-f", Sample});
    ASSERT_EQ(text.Status, 0) << text.Error;
    const std::vector<std::string> lines = Lines(text.Out);
    // The caption and 18 fields. The JSON form keeps the caption apart, so fields[9] below is what
    // the text form has in lines[10].
    ASSERT_EQ(lines.size(), 19u);
    EXPECT_EQ(lines[0], " FH96x48 ");
    EXPECT_EQ(lines[1], "Environment:\texterior");
    EXPECT_EQ(lines[2], "Width:\t1000 mm");
    EXPECT_EQ(lines[4], "Basic Color:\tRed, Green, Blue");
    EXPECT_EQ(lines[12], "Full View Angle:\t60 \u00B0");
    EXPECT_EQ(lines[18], "Weight:\t7 kg");

    const TOutcome json = Ktl({"show", "FH96x48", "--json", "-f", Sample});
    ASSERT_EQ(json.Status, 0) << json.Error;
    const auto document = nlohmann::json::parse(json.Out);
    EXPECT_EQ(document["caption"], " FH96x48 ");
    ASSERT_EQ(document["fields"].size(), 18u);
    EXPECT_EQ(document["fields"][9], nlohmann::json::array({"LED / Point [R-G-B]:", "2-2-2"}));
}

TEST(KtlTest, NulSeparatedNamesAreOneEntryEach) {
    TemporaryDirectory directory;
    // The length is given because a string made from the pointer alone would end at the zero byte:
    // R, 1, zero and "tail" make 7.
    WriteCatalogue(directory.File("Types.ktl"),
                   {MakeType(std::string("R1\0tail", 7)), MakeType("C2\\x")});
    // The zero byte inside the name is written out as the four characters \x00, so a real zero
    // byte can only be the end of an entry. The count is 2 + 4 + 4 for the first name, 1 for its
    // end, 4 for C2\x, whose own backslash is left as it is, and 1 for its end: 16.
    const std::string expected("R1\\x00tail\0C2\\x\0", 16);
    EXPECT_EQ(Ktl({"list", "-0"}, directory.Path().string()).Out, expected);
    EXPECT_EQ(Ktl({"search", "-0", "--where", "Width>0"}, directory.Path().string()).Out, expected);
}

TEST(KtlTest, FailuresExitWithTheirStatusAndAMessage) {
    struct Case {
        std::vector<std::string> Arguments;
        int Status;
        std::string Message;
    };
    const Case cases[] = {
        {{"show", "NoSuchType", "-f", Sample}, 1, "no type named \"NoSuchType\"\n"},
        {{"show", "C80x8", "-f", Sample}, 1, "; did you mean C80x8I, R80x8 or R80x8I?\n"},
        {{"list", "-f", "missing.ktl"}, 2, "ktl: missing.ktl: No such file or directory"},
        {{"check", "-f", "/"}, 2, "ktl: /: Is a directory"},
        {{"frobnicate"}, 2, ""},
        {{"search", "--brightness", "MEDIUM"}, 2, "MEDIUM"},
        {{"search", "--x-points", "99999999999"}, 2, ""},
        {{"show"}, 2, "NAME"},
        {{"build", "missing.csv", "out.ktl"}, 2, "missing.csv: No such file or directory"},
    };
    TemporaryDirectory directory;
    // The runs start in an empty directory, so the relative names missing.ktl and missing.csv
    // cannot exist by chance.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Arguments.front() + " " + test.Message);
        const TOutcome outcome = Ktl(test.Arguments, directory.Path().string());
        EXPECT_EQ(outcome.Status, test.Status);
        EXPECT_NE(outcome.Error.find(test.Message), std::string::npos) << outcome.Error;
    }
    EXPECT_EQ(Ktl({"--version"}).Status, 0);
    const TOutcome help = Ktl({"dump", "--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_NE(help.Out.find("{',', ';'}"), std::string::npos) << help.Out;  // not {,,;}
}

// A name as stored first; else the one that matches with letter case
// ignored; where several do, they are named. The catalogue is read once,
// from standard input too.
TEST(KtlTest, ShowAndCompareTakeTheOneNameThatMatchesInAnyLetterCase) {
    TemporaryDirectory directory;
    // Two names that differ from any other, and a pair, Rx1 and RX1, that differ from each other
    // in letter case alone. The first two can be found by a loose match, the pair only as stored.
    WriteCatalogue(directory.File("Types.ktl"),
                   {MakeType("R96x16", 96, 16), MakeType("FH144x150", 144, 150), MakeType("Rx1"),
                    MakeType("RX1")});
    const std::string here = directory.Path().string();
    const TOutcome show = Ktl({"show", "fh144X150"}, here);
    EXPECT_EQ(show.Status, 0) << show.Error;
    EXPECT_TRUE(show.Out.starts_with(" FH144x150 \n")) << show.Out;
    const TOutcome compare = Ktl({"compare", "fh144x150", "r96x16"}, here);
    EXPECT_EQ(compare.Status, 0) << compare.Error;
    // The first line holds the names. FH144x150 has to come first there although it is stored
    // second: the columns follow the arguments, not the file.
    const std::string names = compare.Out.substr(0, compare.Out.find('\n'));
    EXPECT_LT(names.find("FH144x150"), names.find("R96x16")) << compare.Out;
    EXPECT_EQ(Ktl({"show", "Rx1"}, here).Status, 0);  // as stored, though RX1 matches too
    // One name that resolves and one that does not: a single ambiguous name fails the whole
    // comparison, and the message lists the candidates in file order.
    const TOutcome several = Ktl({"compare", "R96x16", "rx1"}, here);
    EXPECT_EQ(several.Status, 1);
    EXPECT_NE(
        several.Error.find("\"rx1\" names several types with letter case ignored: Rx1 or RX1"),
        std::string::npos)
        << several.Error;
    // Binary mode keeps the bytes as they are; text mode may translate line ends on some platforms
    // and so damage the records.
    std::ifstream in(PathOf(directory.File("Types.ktl")), std::ios::binary);
    const std::string catalogue(std::istreambuf_iterator<char>(in), {});
    const TOutcome piped = Ktl({"compare", "-f", "-", "R96x16", "FH144x150"}, here, catalogue);
    EXPECT_EQ(piped.Status, 0) << piped.Error;
}

TEST(KtlTest, DumpThenBuildReproducesTheCatalogue) {
    TemporaryDirectory directory;
    const TOutcome dump = Ktl({"dump", "-f", Sample});
    ASSERT_EQ(dump.Status, 0) << dump.Error;
    EXPECT_EQ(dump.Out.rfind("Name,Width,Height,NumberOfColors,XPoints,YPoints,TotalNumberPoints,"
                             "LEDPoint,Luminous,FullViewAngle,Programing,NumberOfFonts,"
                             "SourceForPanel,SourceForAdapter,Cover,Weight,PointsDistance\r\n",
                             0),
              0u);
    // The stream is a temporary that is destroyed at the end of this statement, which flushes and
    // closes the file before build opens it. A named stream would have to be closed first.
    std::ofstream(directory.File("dump.csv"), std::ios::binary) << dump.Out;
    const TOutcome build = Ktl({"build", directory.File("dump.csv"), directory.File("Types.ktl")});
    ASSERT_EQ(build.Status, 0) << build.Error;
    // Comparing bytes, not types, also covers what no field shows, such as the unused bytes behind
    // a text and the order of the records.
    EXPECT_EQ(ReadBytes(directory.File("Types.ktl")), ReadBytes(Sample));

    // Texts that need quoting, code-page letters and extreme integers survive too.
    TPanelType awkward = MakeType("R \"quoted\", comma", 80, 8);
    awkward.Cover = "line\nbreak";
    awkward.Programing = " leading space \u0161\u00B0";
    awkward.Weight = INT32_MIN;
    awkward.Width = INT32_MAX;
    const std::string original = directory.File("awkward.ktl");
    WriteCatalogue(original, {awkward, MakeType("")});
    const TOutcome awkwardDump = Ktl({"dump", "-f", original});
    std::ofstream(directory.File("awkward.csv"), std::ios::binary) << awkwardDump.Out;
    ASSERT_EQ(Ktl({"build", directory.File("awkward.csv"), directory.File("again.ktl")}).Status, 0);
    EXPECT_EQ(ReadBytes(directory.File("again.ktl")), ReadBytes(original));
    // Without OUT: Types.ktl beside the CSV; from standard input OUT is needed.
    std::filesystem::create_directory(directory.Path() / "maker");
    std::ofstream(directory.File("maker/types.csv"), std::ios::binary) << awkwardDump.Out;
    // The output takes the fixed name Types.ktl, not one made from types.csv, and goes to the
    // folder of the CSV, not the current directory.
    ASSERT_EQ(Ktl({"build", "-q", directory.File("maker/types.csv")}).Status, 0);
    EXPECT_EQ(ReadBytes(directory.File("maker/Types.ktl")), ReadBytes(original));
    // Standard input has no folder to put a catalogue beside, so leaving out OUT is wrong usage
    // here.
    const TOutcome fromInput = Ktl({"build", "-"}, directory.Path().string(), awkwardDump.Out);
    EXPECT_EQ(fromInput.Status, 2);
    EXPECT_NE(fromInput.Error.find("OUT: needed"), std::string::npos) << fromInput.Error;

    const TOutcome json = Ktl({"dump", "--format", "json", "-f", original});
    const auto records = nlohmann::json::parse(json.Out);
    ASSERT_EQ(records.size(), 2u);
    // The parsed values are compared, so how the JSON text escapes the line break does not matter,
    // only that it survives.
    EXPECT_EQ(records[0]["Cover"], "line\nbreak");
    EXPECT_EQ(records[0]["Weight"], INT32_MIN);
}

// A catalogue large enough to be read in many chunks on many workers, every
// text of every length its field holds and every byte the code page has a
// character for, comes back byte for byte through either form of dump.
// check finds a name's first record however many blocks lie between, in
// file order, and each record's findings keep their order around its
// duplicate name.
TEST(KtlTest, CheckFindsEveryDuplicateInFileOrderAcrossBlocks) {
    // Names repeat after 20,011 records, so a duplicate lies far from its first record. Index
    // 45,000 is R4978, since 45,000 - 2 × 20,011 = 4,978, and is reported as record 45001 with its
    // first at record 4979. That is the very first one, not the nearer one of the second round.
    constexpr std::size_t Records = 50'000;
    constexpr std::size_t Distinct = 20'011;
    std::vector<unsigned char> bytes;
    for (std::size_t index = 0; index < Records; ++index) {
        TRecordBytes record{};
        // Lays a text out as the record stores it: the length in the byte at Offset, the
        // characters behind it. Nothing is checked against the width, so callers must pass texts
        // that fit; the longest here have 6 characters.
        const auto text = [&](const TFieldLayout& layout, const std::string& value) {
            record[layout.Offset] = static_cast<unsigned char>(value.size());
            std::copy(value.begin(), value.end(), record.begin() + layout.Offset + 1);
        };
        text(layout::Name, "R" + std::to_string(index % Distinct));
        // A control character in one cover out of a thousand gives a second kind of finding, 50 in
        // all, to be placed among the 29,989 duplicates.
        text(layout::Cover, index % 1000 == 0 ? std::string("glass\x01") : std::string("glass"));
        EncodeInteger(record, layout::XPoints, 80);
        EncodeInteger(record, layout::YPoints, 8);
        // A panel's size and points, which check would warn of otherwise.
        EncodeInteger(record, layout::Width, 840);
        EncodeInteger(record, layout::Height, 120);
        EncodeInteger(record, layout::TotalNumberPoints, 640);
        EncodeInteger(record, layout::NumberOfColors, 1);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    TemporaryDirectory directory;
    const std::string catalogue = directory.File("many.ktl");
    WriteBytes(catalogue, bytes);

    std::vector<std::string> expected;
    for (std::size_t index = 0; index < Records; ++index) {
        const std::string record = "record " + std::to_string(index + 1) + ": ";
        // The duplicate goes in before the cover because check reports them in that order within a
        // record. At index 45,000 both apply, so record 45001 gets two lines.
        if (index >= Distinct) {
            expected.push_back(record + "duplicate name \"R" + std::to_string(index % Distinct) +
                               "\", first at record " + std::to_string(index % Distinct + 1));
        }
        if (index % 1000 == 0) {
            expected.push_back(record + "Cover of \"R" + std::to_string(index % Distinct) + "\"");
        }
    }
    const TOutcome outcome = Ktl({"check", "-f", catalogue});
    EXPECT_EQ(outcome.Status, 1);
    std::vector<std::string> lines = Lines(outcome.Out);
    ASSERT_EQ(lines.size(), expected.size() + 1) << outcome.Error;  // and the summary
    for (std::size_t line = 0; line < expected.size(); ++line) {
        // Only the start of a line is compared, as the expected cover line stops short of the
        // message about the character. An ASSERT ends the test at the first difference, where an
        // EXPECT could report some 30,000 of them after one shifted line.
        ASSERT_EQ(lines[line].substr(0, expected[line].size()), expected[line]) << line;
    }
}

TEST(KtlTest, CheckWarnsOfNumbersThatCannotBe) {
    TemporaryDirectory directory;
    std::vector<TPanelType> types{MakeType("R80x8", 80, 8), MakeType("C96x20", 96, 20),
                                  MakeType("F0", 0, 20), MakeType("R80x20", 80, 20)};
    // 96 × 20 is 1920, so 1000 is wrong. The 3 colors below fit a name with C, as do 256 one with
    // F, which keeps the color warning out of records 2 and 3; record 4 gets 3 with a name in R to
    // bring it out.
    types[1].TotalNumberPoints = 1000;
    types[1].NumberOfColors = 3;
    types[2].NumberOfColors = 256;
    types[3].Weight = -3;
    types[3].Width = 0;
    types[3].NumberOfColors = 3;
    WriteCatalogue(directory.File("Types.ktl"), types);
    const TOutcome check = Ktl({"check"}, directory.Path().string());
    EXPECT_EQ(check.Status, 0);  // warnings alone
    // The full list is compared, so an extra warning fails too: none for record 1, one for record
    // 2, two for record 3 and three for record 4 make the 6 of the summary.
    EXPECT_EQ(Lines(check.Out),
              (std::vector<std::string>{
                  "record 2: warning: \"C96x20\": TotalNumberPoints is 1000, not X \u00D7 Y = "
                  "96 \u00D7 20 = 1920",
                  "record 3: warning: \"F0\": XPoints is 0",
                  "record 3: warning: \"F0\" is listed only by All: X = 0 is none of the "
                  "window's X choices",
                  "record 4: warning: \"R80x20\": Weight is negative (-3)",
                  "record 4: warning: \"R80x20\": Width is 0",
                  "record 4: warning: \"R80x20\": NumberOfColors is 3, where the name gives "
                  "Red (1)",
                  "Types.ktl: 4 records, no findings, 6 warnings"}));
}

TEST(KtlTest, ALargeRandomCatalogueSurvivesDumpAndBuild) {
    std::vector<unsigned char> letters;
    // The counter is an int because an unsigned char wraps from 255 to 0 and would never end the
    // loop. Bytes without a character are left out, as they could not come back from the text of a
    // dump.
    for (int byte = 0; byte < 256; ++byte) {
        if (!IsUndefinedByte(static_cast<unsigned char>(byte))) {
            letters.push_back(static_cast<unsigned char>(byte));
        }
    }
    // A fixed seed: the standard defines the numbers this generator yields, so a failure can be
    // repeated with the same catalogue.
    std::mt19937 random(20261220);
    std::vector<unsigned char> original;
    constexpr std::size_t Records = 20'000;
    for (std::size_t index = 0; index < Records; ++index) {
        TRecordBytes record{};
        for (const TFieldBinding& field : RecordFields) {
            const TFieldLayout& layout = field.Layout;
            if (layout.Kind == TFieldKind::Integer) {
                // The generator gives 32 unsigned bits, and the cast turns the upper half into
                // negative numbers, so the whole range of the field is in play.
                EncodeInteger(record, layout, static_cast<std::int32_t>(random()));
                continue;
            }
            // Every length in turn, and now and then a run of line ends,
            // quotes and delimiters, which CSV must quote.
            const std::size_t length = (index + layout.Offset) % layout.Width;
            record[layout.Offset] = static_cast<unsigned char>(length);
            for (std::size_t at = 1; at <= length; ++at) {
                // Every seventh record takes its texts from the five special characters, starting
                // with the carriage return at position 1 and coming to the quote at 5. The
                // remainder by 5 keeps clear of the literal's own closing zero. The other records
                // walk through the letters, each starting 31 further on than the record before, so
                // that in time all bytes turn up.
                record[layout.Offset + at] = index % 7 == 0
                                                 ? static_cast<unsigned char>("\"\r\n,;"[at % 5])
                                                 : letters[(index * 31 + at) % letters.size()];
            }
        }
        // The record began as zeros, so the bytes behind a short text are zero, and a rebuilt
        // catalogue must have them so as well to compare equal.
        original.insert(original.end(), record.begin(), record.end());
    }
    TemporaryDirectory directory;
    const std::string catalogue = directory.File("random.ktl");
    WriteBytes(catalogue, original);

    const TOutcome csv = Ktl({"dump", "-f", catalogue});
    ASSERT_EQ(csv.Status, 0) << csv.Error;
    // Guards the test itself: if fewer records or shorter texts brought the dump down to 4 MiB, or
    // about 210 bytes a record, it would no longer exercise what it is for.
    ASSERT_GT(csv.Out.size(), std::size_t{4} << 20);  // many chunks, more than one batch of them
    std::ofstream(testing::PathOf(directory.File("random.csv")), std::ios::binary) << csv.Out;
    const TOutcome build =
        Ktl({"build", directory.File("random.csv"), directory.File("again.ktl")});
    ASSERT_EQ(build.Status, 0) << build.Error;
    EXPECT_TRUE(ReadBytes(directory.File("again.ktl")) == original);

    const TOutcome json = Ktl({"dump", "--format", "json", "-f", catalogue});
    ASSERT_EQ(json.Status, 0) << json.Error;
    const nlohmann::json records = nlohmann::json::parse(json.Out);
    ASSERT_EQ(records.size(), Records);
    std::vector<unsigned char> fromJson;
    for (const nlohmann::json& values : records) {
        // The way back from JSON is taken inside the test, by turning the values into a type and
        // encoding it, since build is given CSV here. The result is held to the same original
        // bytes as the CSV route.
        const TPanelType type = testing::TypeOfJson(values);
        const TRecordBytes record = EncodeRecord(type);
        fromJson.insert(fromJson.end(), record.begin(), record.end());
    }
    EXPECT_TRUE(fromJson == original);
}

// Each entry of the web page lists by its own record, empty names and names
// that differ in letter case alone among them, and shows the sheet of the
// first record of its name.
TEST(KtlTest, EachEntryOfTheWebPageIsItsOwnRecord) {
    struct Record {
        const char* Name;
        std::int32_t XPoints;
    };
    const std::vector<Record> records{{"", 80},   {"", 96},  {"R1", 112}, {"r1", 144},
                                      {"R1", 96}, {"", 112}, {"C2", 144}};
    std::vector<TPanelType> types;
    for (const Record& record : records) {
        types.push_back(MakeType(record.Name, record.XPoints));
        // The weight is the record's number from 1 to 7, so two records of one name do not have
        // the same sheet.
        types.back().Weight = static_cast<std::int32_t>(types.size());  // tells the sheets apart
    }
    TemporaryDirectory directory;
    WriteCatalogue(directory.File("Types.ktl"), types);
    const TOutcome html = Ktl({"html", "-f", directory.File("Types.ktl")});
    ASSERT_EQ(html.Status, 0) << html.Error;
    const std::string start = "<script type=\"application/json\" id=\"catalogue\">";
    // The data ends at the first closing tag after its own start, hence the second search from
    // begin; a search from the top of the page could find the end of another script.
    const std::size_t begin = html.Out.find(start) + start.size();
    const auto data =
        nlohmann::json::parse(html.Out.substr(begin, html.Out.find("</script>", begin) - begin));
    const auto& entries = data["entries"];
    // The entries sorted with letter case ignored, equal ones in file order.
    const std::vector<std::string> names{"", "", "", "C2", "R1", "r1", "R1"};
    const std::vector<std::int32_t> xPoints{80, 96, 112, 144, 112, 144, 96};
    const std::vector<std::size_t> sheets{0, 0, 0, 6, 2, 3, 2};
    ASSERT_EQ(entries["name"].get<std::vector<std::string>>(), names);
    for (std::size_t entry = 0; entry < names.size(); ++entry) {
        SCOPED_TRACE(entry);
        // xChoice is a position in the page's table of X values, not the value, so it is looked up
        // there before comparing.
        EXPECT_EQ(data["x"][entries["xChoice"][entry].get<std::size_t>()], xPoints[entry]);
        EXPECT_EQ(entries["sheet"][entry], sheets[entry]);
    }
}

TEST(KtlTest, BuildRejectsBadRowsAndLeavesTheTargetAlone) {
    const std::string header =
        "Name,Width,Height,NumberOfColors,XPoints,YPoints,TotalNumberPoints,LEDPoint,Luminous,"
        "FullViewAngle,Programing,NumberOfFonts,SourceForPanel,SourceForAdapter,Cover,Weight,"
        "PointsDistance\n";
    // A row that is accepted. Put before a bad one, it shows that the line number counts the
    // header as 1: header, good row and bad row give in.csv:3.
    const std::string good =
        "R80,840,200,1,80,16,1280,1-0-0,800,90,RS 485,8,12 V,230 V,glass,5,10\n";
    struct Case {
        std::string Csv;
        std::string Message;
    };
    // Columns are named by letter as a spreadsheet does: Width is the 2nd and so B, FullViewAngle
    // the 10th and so J, Weight the 16th and so P. The limits are passed by one: 2147483648 is one
    // above the largest 32-bit signed integer, and 32 letters are one more than the 31 that fit.
    // The last two rows break the quoting, with text after a closing quote and with a quote never
    // closed.
    const Case cases[] = {
        {"Name,Width\n" + good, "in.csv:1: missing columns Height, NumberOfColors,"},
        {"", "in.csv:1: the header row is missing"},
        {header + good + "R96,1\n", "in.csv:3: 2 columns, 17 expected"},
        {header + "R80,wide,200,1,80,16,1280,a,b,90,c,8,d,e,f,5,g\n",
         "in.csv:2: B (Width): \"wide\" is not a whole number"},
        {header + good + "R80,1,2,3,4,5,6,a,b,2147483648,c,8,d,e,f,5,g\n",
         "in.csv:3: J (FullViewAngle): \"2147483648\" is outside the 32-bit signed range"},
        {header + "R80,1,2,3,4,5,6,a,b,7,c,8,d,e,f,,g\n",
         "in.csv:2: P (Weight): \"\" is not a whole number"},
        {header + good + good + std::string(32, 'R') + ",1,2,3,4,5,6,a,b,7,c,8,d,e,f,5,g\n",
         "in.csv:4: A (Name): 32 characters, at most 31 fit"},
        {header + "R\u4E2D,1,2,3,4,5,6,a,b,7,c,8,d,e,f,5,g\n",
         "in.csv:2: A (Name): character U+4E2D cannot be written in " + CodePageName()},
        {header + "\"R80\"x,1,2,3,4,5,6,a,b,7,c,8,d,e,f,5,g\n", "in.csv:2: "},
        {header + "\"R80,1,2,3,4,5,6,a,b,7,c,8,d,e,f,5,g\n", "in.csv:2: "},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Message);
        TemporaryDirectory directory;
        std::ofstream(directory.File("in.csv"), std::ios::binary) << test.Csv;
        // Three bytes that are no catalogue serve as a marker: whatever a failed build wrote to
        // the target would show.
        WriteBytes(directory.File("Types.ktl"), {7, 7, 7});
        const TOutcome outcome = Ktl({"build", "in.csv", "Types.ktl"}, directory.Path().string());
        EXPECT_EQ(outcome.Status, 2);
        EXPECT_NE(outcome.Error.find(test.Message), std::string::npos) << outcome.Error;
        EXPECT_EQ(ReadBytes(directory.File("Types.ktl")), (std::vector<unsigned char>{7, 7, 7}));
        // Two entries, in.csv and Types.ktl. A third would be a temporary file that the failed
        // build left behind.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.Path()),
                                std::filesystem::directory_iterator()),
                  2);
    }
}

// Letters of the code page in use: "Grüße Š" in both Windows-1250 and
// Windows-1252, "Späť Z" in Windows-1250 alone.
std::vector<std::string> NamesBeyondAscii() {
    std::vector<std::string> names{"Gr\u00FC\u00DFe \u0160"};
    // The second name is added only where the code page has its letters; a name with a character
    // the page lacks could not be stored in a record.
    if (CodePageName() == "Windows-1250") {
        names.push_back("Sp\u00E4\u0165 Z");
    }
    return names;
}

TEST(KtlTest, NamesAndFoldersBeyondAscii) {
    TemporaryDirectory top;
    const std::string folder = top.File("Katal\u00F3g \u0161\u0165ava");
    std::filesystem::create_directory(testing::PathOf(folder));
    const std::string catalogue = folder + "/Types.ktl";
    std::vector<TPanelType> types;
    for (const std::string& name : NamesBeyondAscii()) {
        types.push_back(MakeType(name));
    }
    WriteCatalogue(catalogue, types);

    // The accented letters reach the command by several ways: here through the current directory,
    // then through a type name and a path among the arguments, and last in the path of an error
    // message.
    const TOutcome listed = Ktl({"list"}, folder);
    ASSERT_EQ(listed.Status, 0) << listed.Error;
    std::string expected;
    for (const TPanelType& type : types) {
        expected += type.Name + "\n";
    }
    EXPECT_EQ(listed.Out, expected);
    for (const TPanelType& type : types) {
        SCOPED_TRACE(type.Name);
        const TOutcome shown = Ktl({"show", type.Name, "-f", catalogue});
        ASSERT_EQ(shown.Status, 0) << shown.Error;
        EXPECT_EQ(Lines(shown.Out).front(), " " + type.Name + " ");
    }
    const TOutcome missing = Ktl({"list", "-f", folder + "/Ch\u00FDba.ktl"});
    EXPECT_EQ(missing.Status, 2);
    // The whole message is compared, not a part, so a letter garbled on its way to the error
    // stream cannot pass.
    EXPECT_EQ(missing.Error, "ktl: " + folder + "/Ch\u00FDba.ktl: No such file or directory\n");
}

TEST(KtlTest, AnArgumentStartingWithASlashIsAPath) {
    TemporaryDirectory directory;
    // The test is about how the arguments are read: one that begins with a slash could be taken
    // for an option where options are written that way.
    const std::string slashed = SlashPath(directory.Path().string());
    const TOutcome dump = Ktl({"dump", "-f", Sample});
    std::ofstream(directory.File("in.csv"), std::ios::binary) << dump.Out;
    const TOutcome build =
        Ktl({"build", slashed + "/in.csv", slashed + "/out.ktl"}, directory.Path().string());
    ASSERT_EQ(build.Status, 0) << build.Error;
    // Read back through the ordinary path, which shows that the slashed one led to the same
    // directory.
    EXPECT_EQ(ReadBytes(directory.File("out.ktl")), ReadBytes(Sample));
    EXPECT_EQ(Ktl({"list", "-f", slashed + "/out.ktl"}, directory.Path().string()).Out,
              Ktl({"list", "-f", Sample}).Out);
}

TEST(KtlTest, BuildReplacesACatalogueThatIsOpenForReading) {
    TemporaryDirectory directory;
    const std::string file = directory.File("Types.ktl");
    WriteCatalogue(file, {MakeType("R1"), MakeType("R2")});
    CatalogReader reader(RecordSize);
    reader.Open({file});
    // Reading one record puts the scan under way before the other process replaces the file.
    EXPECT_EQ(reader.ReadNext().Name, "R1");

    const TOutcome dump = Ktl({"dump", "-f", Sample});
    std::ofstream(directory.File("in.csv"), std::ios::binary) << dump.Out;
    const TOutcome build = Ktl({"build", "in.csv", "Types.ktl"}, directory.Path().string());
    ASSERT_EQ(build.Status, 0) << build.Error;
    // The open scan goes on over the catalogue it opened; the next sees the new one.
    EXPECT_EQ(reader.ReadNext().Name, "R2");
    // The old catalogue ends after its two records, while the sample has 41. Reaching the end here
    // shows that the scan did not slip into the new file.
    EXPECT_TRUE(reader.AtEnd());
    reader.Close();
    EXPECT_EQ(ReadBytes(file), ReadBytes(Sample));
}

TEST(KtlTest, FacetsCountWhatEachChoiceListsAlone) {
    TemporaryDirectory directory;
    // No "FH" anywhere: Full Color High lists nothing.
    WriteCatalogue(directory.File("Types.ktl"),
                   {MakeType("R80", 80, 8), MakeType("RH96", 96, 8), MakeType("CR80", 80, 150),
                    MakeType("F144", 144, 10), MakeType("FCHI", 144, 7)});
    const TOutcome facets = Ktl({"facets"}, directory.Path().string());
    ASSERT_EQ(facets.Status, 0) << facets.Error;
    const std::vector<std::string> lines = Lines(facets.Out);
    ASSERT_EQ(lines.size(), 6u + 4u + 16u);
    EXPECT_EQ(lines[0], "Color\tRed\t2");  // R80, CR80
    EXPECT_EQ(lines[1], "Color\tRed High\t1");
    EXPECT_EQ(lines[2], "Color\tColor\t1");
    EXPECT_EQ(lines[3], "Color\tColor High\t1");
    EXPECT_EQ(lines[4], "Color\tFull Color\t1");
    EXPECT_EQ(lines[5], "Color\tFull Color High\t0");
    EXPECT_EQ(lines[6], "X Points\t80\t2");
    EXPECT_EQ(lines[8], "X Points\t112\t0");
    EXPECT_EQ(lines[9], "X Points\t144\t2");
    EXPECT_EQ(lines[10], "Y Points\t8\t2");
    EXPECT_EQ(lines[25], "Y Points\t150\t1");

    // Over the sample, each count is what search lists for that choice.
    const std::vector<std::string> sample = Lines(Ktl({"facets", "-f", Sample}).Out);
    const auto json = nlohmann::json::parse(Ktl({"facets", "--json", "-f", Sample}).Out);
    ASSERT_EQ(json.size(), sample.size());
    // The search criteria behind the six color choices. The loop picks them by the index of the
    // facet, so they must stay in the order in which facets lists the colors: index 1, Red High,
    // is R with HIGH.
    const char* const colorCriteria[][2] = {{"R", "LOW"},  {"R", "HIGH"}, {"C", "LOW"},
                                            {"C", "HIGH"}, {"F", "LOW"},  {"FH", "HIGH"}};
    for (std::size_t index = 0; index < json.size(); ++index) {
        const std::string group = json[index]["group"];
        const std::string item = json[index]["item"];
        const std::size_t count = json[index]["count"];
        // Rebuilds the text line from the JSON entry, so both forms must agree in order as well as
        // in content.
        EXPECT_EQ(sample[index], group + "\t" + item + "\t" + std::to_string(count));
        std::vector<std::string> search{"search", "-f", Sample};
        if (group == "Color") {
            search.insert(search.end(), {"--color-code", colorCriteria[index][0], "--brightness",
                                         colorCriteria[index][1]});
        } else {
            search.insert(search.end(), {group == "X Points" ? "--x-points" : "--y-points", item});
        }
        // One criterion at a time, all others left open, because a facet counts what its choice
        // lists alone.
        EXPECT_EQ(Lines(Ktl(search).Out).size(), count) << group << " " << item;
    }
}

TEST(KtlTest, CheckReportsWhatAMakerWouldFix) {
    TemporaryDirectory directory;
    std::vector<TPanelType> types{MakeType("R80", 80, 8), MakeType("X16", 80, 8),
                                  MakeType("R80", 80, 8), MakeType("C96", 96, 8)};
    // Three colors fit a name with C, so the fourth record draws no warning about them beside its
    // findings.
    types[3].NumberOfColors = 3;
    std::vector<unsigned char> bytes = RecordsOf(types);
    // Overwrites the length byte of the fourth record's cover, 3 records in from the start. The
    // bytes are changed after encoding because 40 is more than the field can hold.
    bytes[3 * RecordSize + layout::Cover.Offset] = 40;
    // The bytes added are zeros, and too few for a record, so they are reported as a fragment and
    // the count stays at 4 records.
    bytes.resize(bytes.size() + 100);
    WriteBytes(directory.File("Types.ktl"), bytes);
    const TOutcome outcome = Ktl({"check"}, directory.Path().string());
    EXPECT_EQ(outcome.Status, 1);
    // Findings come by record, and in record 4 the length comes before the text that is read with
    // it. One each for records 2 and 3, two for record 4 and the fragment make 5.
    EXPECT_EQ(Lines(outcome.Out),
              (std::vector<std::string>{"record 2: name \"X16\" has none of R, C, F",
                                        "record 3: duplicate name \"R80\", first at record 1",
                                        "record 4: Cover: length byte 40 is over the capacity 31",
                                        // the zeros after "aluminium", read as its text
                                        "record 4: Cover of \"C96\": control character \\x00",
                                        "trailing fragment of 100 bytes after record 4",
                                        "Types.ktl: 4 records, 5 findings"}));

    // The sample has nothing to fix, but ten types of 16, 48 or 64 points
    // down, which no Y choice of the window lists: warnings, not findings.
    const TOutcome clean = Ktl({"check", "-f", Sample});
    EXPECT_EQ(clean.Status, 0) << clean.Out;
    const std::vector<std::string> lines = Lines(clean.Out);
    // Ten warnings and the summary.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[6],
              "record 27: warning: \"FH96x48\" is listed only by All: Y = 48 is none of the "
              "window's Y choices");
    // Cut at the last colon and space, since the summary begins with the path of the sample, which
    // depends on where the tests run.
    EXPECT_EQ(lines.back().substr(lines.back().find(": ")),
              ": 41 records, no findings, 10 warnings");

    const auto json =
        nlohmann::json::parse(Ktl({"check", "--json"}, directory.Path().string()).Out);
    EXPECT_EQ(json["records"], 4);
    ASSERT_EQ(json["findings"].size(), 5u);
    // The JSON findings keep the order of the text lines, so index 1 is the duplicate and index 4
    // the fragment.
    EXPECT_EQ(json["findings"][1],
              (nlohmann::json{{"record", 3},
                              {"name", "R80"},
                              {"field", "Name"},
                              {"kind", "duplicate"},
                              {"message", "duplicate name \"R80\", first at record 1"}}));
    // The fragment lies behind the last whole record and belongs to none, so its record is null
    // and not a number.
    EXPECT_EQ(json["findings"][4]["record"], nullptr);
    EXPECT_EQ(json["findings"][4]["kind"], "fragment");
    EXPECT_TRUE(json["warnings"].empty());
}

}  // namespace
}  // namespace katalog
