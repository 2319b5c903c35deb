// The window's cases that the web page shares (fixtures/window-cases.json):
// a catalogue, and what each sequence of choices lists and shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "Choices.h"
#include "FixtureTypes.h"
#include "WindowTestSupport.h"

namespace katalog::testing {
namespace {

// Replays recorded sequences of choices on the window and compares what it then lists, selects and
// shows with the recorded outcome. The test reads one JSON fixture, writes its types once as the
// catalogue, then starts the window and clicks through the actions of each case. The fixture names
// colours and X points by their text, so the test first gathers the texts of the choices and looks
// up the position to click.
std::string CasesFile() { return FixtureFile("KATALOG_WINDOW_CASES", WINDOW_CASES); }

// An unknown text records a failure without ending the test; the 0 returned lets the case go on
// with the first item.
template <typename Items>
int IndexOf(const Items& items, const std::string& text) {
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (text == items[index]) {
            return static_cast<int>(index);
        }
    }
    ADD_FAILURE() << "no choice " << text;
    return 0;
}

TEST_F(WindowTest, TheCasesTheWebPageShares) {
    std::ifstream in(PathOf(CasesFile()));
    ASSERT_TRUE(in) << CasesFile();
    const nlohmann::json fixture = nlohmann::json::parse(in);
    std::vector<TPanelType> types;
    for (const nlohmann::json& record : fixture.at("types")) {
        types.push_back(TypeOfJson(record));
    }
    WriteTypes(types);
    std::vector<std::string> colorItems;
    for (const TColorChoice& choice : ColorChoices) {
        colorItems.emplace_back(choice.Item);
    }
    std::vector<std::string> xItems;
    for (const std::int32_t value : XPointsChoices) {
        xItems.push_back(std::to_string(value));
    }
    for (const nlohmann::json& test : fixture.at("cases")) {
        SCOPED_TRACE(test.at("name").get<std::string>());
        // Started again for each case, so that a case's actions begin from the window's opening
        // state.
        Start();
        for (const nlohmann::json& action : test.at("actions")) {
            const std::string what = action.at(0);
            if (what == "color") {
                ClickColor(IndexOf(colorItems, action.at(1)));
            } else if (what == "x") {
                ClickXPoints(IndexOf(xItems, action.at(1)));
            } else if (what == "y") {
                ChooseYPoints(QString::fromStdString(action.at(1).get<std::string>()));
            } else if (what == "all") {
                ClickAll();
            } else if (what == "entry") {
                ClickEntry(action.at(1));
            }
        }
        EXPECT_EQ(Entries(), test.at("entries").get<std::vector<std::string>>());
        EXPECT_EQ(Selected(), test.at("selected").get<int>());
        EXPECT_EQ(Caption(), test.at("caption").get<std::string>());
        // Optional in a case: a key into Values() and the text expected there.
        if (test.contains("value")) {
            EXPECT_EQ(Values().at(test.at("value").at(0)),
                      test.at("value").at(1).get<std::string>());
        }
        EXPECT_TRUE(messages_.empty());
    }
}

}  // namespace
}  // namespace katalog::testing
