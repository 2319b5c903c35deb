// ktl's face of the table: search --where and --sort, compare and facets
// --field, held to the cases the core and the page share.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "AtomicFile.h"
#include "FixtureTypes.h"
#include "Fixtures.h"
#include "KtlRunner.h"

namespace katalog {
namespace {

using testing::Ktl;
using testing::Lines;
using testing::TemporaryDirectory;
using testing::TOutcome;

// Writes a catalogue from the shared table cases, runs ktl over it and holds exit status, output
// and error text to what is expected. SetUp puts Types.ktl into a temporary directory before a
// test starts, and Run makes that directory the current one, so the tests give no -f and the
// command finds the file by its default name. The test framework builds a new fixture object for
// each test, so none sees files another left behind.
class KtlTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixture_ = testing::TableCases();
        WriteCatalogue(directory_.File("Types.ktl"), testing::TypesOfJson(fixture_.at("types")));
    }

    TOutcome Run(std::vector<std::string> arguments) {
        return Ktl(arguments, directory_.Path().string());
    }

    nlohmann::json fixture_;
    TemporaryDirectory directory_;
};

TEST_F(KtlTableTest, WhereAndSortListAsTheSharedCasesSay) {
    for (const nlohmann::json& test : fixture_.at("where")) {
        std::vector<std::string> arguments{"search"};
        std::string trace;
        // An expression gets a --where of its own, so two of them make five arguments: search,
        // --where, the first, --where, the second.
        for (const nlohmann::json& expression : test.at("where")) {
            arguments.insert(arguments.end(), {"--where", expression.get<std::string>()});
            trace += expression.get<std::string>() + " ";
        }
        if (test.contains("sort")) {
            arguments.insert(arguments.end(), {"--sort", test.at("sort").get<std::string>()});
            // Nested under the sort because ktl refuses --descending without --sort, as the next
            // test checks.
            if (test.value("descending", false)) {
                arguments.push_back("--descending");
            }
        }
        SCOPED_TRACE(trace);
        const TOutcome outcome = Run(arguments);
        ASSERT_EQ(outcome.Status, 0) << outcome.Error;
        // Vectors compare element by element, so this holds the order of the names as well as the
        // selection.
        EXPECT_EQ(Lines(outcome.Out), test.at("names").get<std::vector<std::string>>());
    }
    // With the window's criteria, and as JSON.
    const TOutcome red = Run({"search", "--color-code", "R", "--brightness", "HIGH", "--where",
                              "Weight>5", "--sort", "Weight", "--json"});
    ASSERT_EQ(red.Status, 0) << red.Error;
    EXPECT_EQ(nlohmann::json::parse(red.Out), nlohmann::json({"RH96x40", "RH112x50"}));
    // Without --sort, file order, as before.
    EXPECT_EQ(Run({"search", "--where", "Name~x"}).Out, Run({"list"}).Out);
}

TEST_F(KtlTableTest, AWrongExpressionNamesWhatIsWrong) {
    struct TCase {
        std::vector<std::string> Arguments;
        // Pieces that must all occur in the error text, in any order, so the wording between them
        // may change.
        std::vector<std::string> Said;
    };
    const TCase cases[] = {
        {{"--where", "Colour=red"}, {"no field \"Colour\"", "Name, Environment, Width", "Weight"}},
        {{"--where", "Cover<x"}, {"Cover holds texts", "<, <=, > and >="}},
        {{"--where", "Name>=R"}, {"Name holds texts"}},
        {{"--where", "Width<=wide"}, {"\"wide\" is not a plain decimal number"}},
        // Plain decimals alone, and no comma that may group thousands.
        {{"--where", "Width=1e3"}, {"\"1e3\" is not a plain decimal number"}},
        {{"--where", "Width=1,000"}, {"\"1,000\" may group thousands"}},
        {{"--where", "PointsDistance<7,625"}, {"may group thousands"}},
        {{"--where", "Width 1200"}, {"no operator"}},
        {{"--sort", "Colour"}, {"--sort: no field \"Colour\""}},
        {{"--sort", ""}, {"--sort: no field \"\""}},
        {{"--descending"}, {"--descending requires --sort"}},
    };
    for (const TCase& test : cases) {
        std::vector<std::string> arguments{"search"};
        arguments.insert(arguments.end(), test.Arguments.begin(), test.Arguments.end());
        SCOPED_TRACE(test.Arguments.back());
        const TOutcome outcome = Run(arguments);
        // Wrong usage gives status 2 and leaves standard output empty, the message going to the
        // error stream alone.
        EXPECT_EQ(outcome.Status, 2);
        EXPECT_EQ(outcome.Out, "");
        for (const std::string& said : test.Said) {
            EXPECT_NE(outcome.Error.find(said), std::string::npos) << outcome.Error;
        }
    }
}

TEST_F(KtlTableTest, CompareSetsTypesSideBySideAndMarksWhatDiffers) {
    const TOutcome compared = Run({"compare", "RH96x40", "RH112x50"});
    ASSERT_EQ(compared.Status, 0) << compared.Error;
    const std::vector<std::string> lines = Lines(compared.Out);
    ASSERT_EQ(lines.size(), Properties.size());  // a line a property
    // rfind from position 0 can match only at the start, so it tests a prefix. The first two
    // columns are the mark: blanks where the types agree, "* " where they differ. The name row
    // stays unmarked although the two names differ.
    EXPECT_EQ(lines[0].rfind("  Name", 0), 0u);
    EXPECT_NE(lines[0].find("RH96x40"), std::string::npos);
    EXPECT_EQ(lines[1].rfind("  Environment", 0), 0u);  // both exterior
    EXPECT_EQ(lines[2].rfind("* Width", 0), 0u);        // 1000 mm and 1160 mm
    // The values start in one column on every line.
    const std::size_t at = lines[2].find("1000 mm");
    EXPECT_EQ(lines[1].find("exterior"), at);
    EXPECT_EQ(lines[18].find("6 kg"), at);  // Weight, the first of the two RH96x40

    const nlohmann::json json =
        nlohmann::json::parse(Run({"compare", "C80x10", "C112x40", "--json"}).Out);
    EXPECT_EQ(json.at("types"), nlohmann::json({"C80x10", "C112x40"}));
    // The names stand under "types", so indices are one lower than in the text form: Width is
    // lines[2] there and properties[1] here.
    ASSERT_EQ(json.at("properties").size(), Properties.size() - 1);  // all but the name
    EXPECT_EQ(json.at("properties")[1].at("heading"), "Width");
    EXPECT_EQ(json.at("properties")[1].at("values"), nlohmann::json({"840 mm", "1160 mm"}));
    EXPECT_EQ(json.at("properties")[1].at("differ"), true);
    EXPECT_EQ(json.at("properties")[0].at("differ"), false);

    const TOutcome unknown = Run({"compare", "RH96x40", "RH999"});
    // An unknown name gives status 1, while wrong usage, such as the single type below, gives 2.
    EXPECT_EQ(unknown.Status, 1);
    EXPECT_NE(unknown.Error.find("no type named \"RH999\""), std::string::npos) << unknown.Error;
    EXPECT_EQ(Run({"compare", "RH96x40"}).Status, 2);  // one type is no comparison
}

TEST_F(KtlTableTest, FacetsCountAnyFieldsValues) {
    // A combination such as "Red, Green" is one value, so a type counts once: 1 + 4 + 3 + 1 = 9
    // types.
    EXPECT_EQ(Run({"facets", "--field", "basiccolor"}).Out,
              "(none)\t1\nRed\t4\nRed, Green\t3\nRed, Green, Blue\t1\n");
    const nlohmann::json json =
        nlohmann::json::parse(Run({"facets", "--field", "Weight", "--json"}).Out);
    // Values are strings even for a number field, and bare: "1" here, where compare writes a
    // weight with its unit, as in "6 kg".
    EXPECT_EQ(json.front(), nlohmann::json({{"value", "1"}, {"count", 1}}));
    EXPECT_EQ(json.back(), nlohmann::json({{"value", "9"}, {"count", 1}}));
    EXPECT_EQ(Run({"facets", "--field", "Colour"}).Status, 2);
    const TOutcome empty = Run({"facets", "--field", ""});  // an empty field is named, not left out
    EXPECT_EQ(empty.Status, 2);
    EXPECT_NE(empty.Error.find("--field: no field \"\""), std::string::npos) << empty.Error;
    // Without --field, the window's choices as before.
    EXPECT_EQ(Lines(Run({"facets"}).Out).front(), "Color\tRed\t1");
}

}  // namespace
}  // namespace katalog
