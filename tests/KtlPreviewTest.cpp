// ktl preview: the message's shared cases through the command, its SVG,
// and its refusals of what it cannot draw.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "FixtureTypes.h"
#include "Fixtures.h"
#include "KtlRunner.h"

namespace katalog {
namespace {

using testing::Ktl;
using testing::TemporaryDirectory;
using testing::TOutcome;

// The fixture is built anew for each test: the shared JSON cases are loaded first, since the types
// they name become the catalogue Types.ktl in a temporary folder. Run starts ktl in that folder,
// so no test here passes -f, and an output name such as panel.svg lands there too.
class KtlPreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixture_ = testing::MessageCases();
        WriteCatalogue(directory_.File("Types.ktl"), testing::TypesOfJson(fixture_.at("types")));
    }

    // The arguments come by value because the command's name is put in front of them.
    TOutcome Run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "preview");
        return Ktl(arguments, directory_.Path().string());
    }

    nlohmann::json fixture_;
    TemporaryDirectory directory_;
};

TEST_F(KtlPreviewTest, TheSharedCases) {
    for (const nlohmann::json& item : fixture_.at("cases")) {
        SCOPED_TRACE(item["case"].get<std::string>());
        std::vector<std::string> arguments{item["type"], "--text", item["message"], "--json"};
        // Where a case gives no font height, the option is left out and ktl chooses. dump() turns
        // the JSON number into the digits the command line takes.
        if (item.contains("fontHeight")) {
            arguments.insert(arguments.end(), {"--font-height", item["fontHeight"].dump()});
        }
        const TOutcome outcome = Run(arguments);
        ASSERT_EQ(outcome.Status, 0) << outcome.Error;
        const nlohmann::json got = nlohmann::json::parse(outcome.Out);
        // Just the keys a case expects are compared, so the JSON may hold further keys without
        // failing here.
        for (const auto& [key, value] : item["expect"].items()) {
            EXPECT_EQ(got[key], value) << key;
        }
        // What was cut or boxed is said on standard error as well.
        for (const nlohmann::json& problem : item["expect"]["problems"]) {
            EXPECT_NE(outcome.Error.find(problem.get<std::string>()), std::string::npos);
        }
        for (const nlohmann::json& code : item["expect"]["unsupported"]) {
            EXPECT_NE(
                outcome.Error.find(code.get<std::string>() + ") is in no font: drawn as a box"),
                std::string::npos)
                << outcome.Error;
        }
    }
}

TEST_F(KtlPreviewTest, TheDrawingIsAnSvgOfMillimetres) {
    // ktl gets a backslash and an n, two characters, and makes the line break itself, hence the 2
    // lines in the description. The type is asked for in lower case and named in the drawing as
    // the catalogue spells it.
    const TOutcome out = Run({"r80x16i", "--text", "Linka 12\\n10:45", "-o", "panel.svg"});
    ASSERT_EQ(out.Status, 0) << out.Error;
    std::ifstream in(directory_.Path() / "panel.svg");
    const std::string svg{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(svg.find("<title>R80x16I</title>"), std::string::npos);
    EXPECT_NE(svg.find("<desc>R80x16I: 80 \u00D7 16 red points, message in 2 lines"),
              std::string::npos);
    EXPECT_NE(svg.find("width=\"650\" height=\"162\""), std::string::npos);
    EXPECT_EQ(Run({"R80x16I", "--text", "Linka 12\\n10:45"}).Out, svg);  // standard output
}

TEST_F(KtlPreviewTest, WhatCannotBeDrawnIsRefusedWithItsReason) {
    struct TCase {
        std::vector<std::string> Arguments;
        int Status;
        std::string Said;
    };
    // Status 1 means that the type was not found, 2 that an option's value does not fit.
    for (const TCase& refused : {
             TCase{{"R80x16"}, 1, "no type named \"R80x16\"; did you mean R80x16I"},
             TCase{{"R80x16I", "--color", "blue"}, 2, "blue is not a colour of R80x16I (red)"},
             TCase{{"C112x40", "--color", "magenta"}, 2, "(red, green, amber)"},
             TCase{{"R80x16I", "--font-height", "12"}, 2, "no font is 12 points high (7, 10, 13"},
             TCase{{"R80x16I", "--font-height", "x"}, 2, "--font-height"},
         }) {
        const TOutcome outcome = Run(refused.Arguments);
        EXPECT_EQ(outcome.Status, refused.Status) << refused.Arguments[0];
        EXPECT_NE(outcome.Error.find(refused.Said), std::string::npos) << outcome.Error;
        // A refusal leaves standard output empty, so a redirected drawing is never half an SVG.
        EXPECT_TRUE(outcome.Out.empty());
    }
    // A colour of the type's: amber on red and green.
    const TOutcome amber = Run({"C112x40", "--color", "amber", "--json"});
    EXPECT_EQ(nlohmann::json::parse(amber.Out)["color"], "amber");
}

}  // namespace
}  // namespace katalog
