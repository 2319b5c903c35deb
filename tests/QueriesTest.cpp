// The listing queries and the property sheet.
#include <gtest/gtest.h>

#include "AtomicFile.h"
#include "Fixtures.h"
#include "PropertySheet.h"
#include "Queries.h"

namespace katalog {
namespace {

using testing::MakeType;
using testing::TemporaryDirectory;

// Each test writes its own catalogue file and then asks the queries about it. The members are
// built in the order declared, so the directory must come before the path made from it, and the
// path before the catalogue. The directory also goes last.
class QueriesTest : public ::testing::Test {
protected:
    void Write(const std::vector<TPanelType>& types) { WriteCatalogue(file_, types); }

    // The queries append to the list they are given, so each call starts with a fresh one and
    // returns the names of this search alone.
    std::vector<std::string> Search(const SearchCriteria& criteria) {
        TNameList names;
        SearchTypes(catalogue_, criteria, names);
        return names.Names;
    }

    std::vector<std::string> LoadAll() {
        TNameList names;
        LoadAllTypes(catalogue_, names);
        return names.Names;
    }

    // Gives the first record of that name in the file, or nothing when no record has it.
    std::optional<TPanelType> Find(std::string_view name) {
        return FindFirstType(catalogue_, name);
    }

    TemporaryDirectory directory_;
    std::string file_ = directory_.File("Types.ktl");
    TCatalogue catalogue_{file_};
};

TEST_F(QueriesTest, CriteriaCombineAsTheWindowUsesThem) {
    // The order matters, since the expected names below are in file order. The names mix capitals
    // and small letters, and R0 has no points, to show that a filter of 0 does not look for zero.
    Write({MakeType("R80H", 80, 16), MakeType("R80", 80, 8), MakeType("C96", 96, 16),
           MakeType("F80H", 80, 16), MakeType("FH96", 96, 20), MakeType("F112", 112, 20),
           MakeType("CR144", 144, 30), MakeType("rc80h", 80, 16), MakeType("R0", 0, 0)});
    struct Case {
        SearchCriteria Criteria;
        std::vector<std::string> Names;
    };
    // A code matches anywhere in the name and by case: "R" with LOW finds CR144 but not rc80h. An
    // empty text or a 0 leaves that criterion out, and the rest must all hold. So 80 across alone
    // finds four types, and adding "R" and 16 down leaves R80H. A filter of -1 is not left out,
    // and it matches no row.
    const Case cases[] = {
        {{"R", "HIGH", 0, 0}, {"R80H"}},
        {{"R", "LOW", 0, 0}, {"R80", "CR144", "R0"}},
        {{"C", "LOW", 0, 0}, {"C96", "CR144"}},
        {{"C", "HIGH", 0, 0}, {}},
        {{"F", "LOW", 0, 0}, {"F112"}},    // F80H has an H
        {{"FH", "HIGH", 0, 0}, {"FH96"}},  // F80H lacks FH
        {{"", "", 80, 0}, {"R80H", "R80", "F80H", "rc80h"}},
        {{"", "", 0, 16}, {"R80H", "C96", "F80H", "rc80h"}},
        {{"R", "", 80, 16}, {"R80H"}},
        {{"", "HIGH", 96, 20}, {"FH96"}},
        {{"R", "LOW", 80, 8}, {"R80"}},
        {{"", "", -1, 0}, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Criteria.ColorCode + "/" + test.Criteria.Brightness + "/" +
                     std::to_string(test.Criteria.XPointsFilter) + "/" +
                     std::to_string(test.Criteria.YPointsFilter));
        EXPECT_EQ(Search(test.Criteria), test.Names);
    }
    // Criteria left at their defaults filter nothing. The count of nine after it keeps two empty
    // lists from passing as equal.
    EXPECT_EQ(Search({}), LoadAll());
    EXPECT_EQ(LoadAll().size(), 9u);
}

// Š is one byte in Windows-1250 but two in UTF-8, so the code and the name can match only in the
// same encoding. A plain S does not count as Š, which is why RS is missing from the first search.
// In the last, RŠH drops out by its H.
TEST_F(QueriesTest, ColourCodesBeyondAsciiAreLookedForInTheDecodedName) {
    Write({MakeType("R\u0160H", 80, 8), MakeType("\u0160tit", 96, 8), MakeType("RS", 80, 8)});
    EXPECT_EQ(Search({"\u0160", "", 0, 0}), (std::vector<std::string>{"R\u0160H", "\u0160tit"}));
    EXPECT_EQ(Search({"\u0160", "HIGH", 80, 8}), (std::vector<std::string>{"R\u0160H"}));
    EXPECT_EQ(Search({"R", "LOW", 80, 0}), (std::vector<std::string>{"RS"}));
}

TEST_F(QueriesTest, DuplicatesAreDeliveredAndTheSinkIsNotEmptied) {
    Write({MakeType("R1", 80, 8), MakeType("R1", 96, 10)});
    TNameList names;
    // The list starts with an entry, which must still stand ahead of the loaded names.
    names.Names = {"already"};
    LoadAllTypes(catalogue_, names);
    EXPECT_EQ(names.Names, (std::vector<std::string>{"already", "R1", "R1"}));
    // Two records share the name, and the 80 points show that the earlier one is returned. Names
    // are compared by case, so "r1" finds nothing.
    EXPECT_EQ(Find("R1")->XPoints, 80);
    EXPECT_FALSE(Find("r1").has_value());
}

TEST_F(QueriesTest, FindsNamesWithUndefinedBytesAndCodePageLetters) {
    std::vector<unsigned char> bytes = testing::RecordsOf({MakeType("R1"), MakeType("R\u0161")});
    // The name's first character lies at index 1 of the record, so only the R is replaced and the
    // 1 after it stays.
    bytes[1] = 0x81;  // a byte Windows-1250 leaves undefined: "R1" becomes U+FFFD "1"
    testing::WriteBytes(file_, bytes);
    EXPECT_EQ(LoadAll(), (std::vector<std::string>{"\uFFFD1", "R\u0161"}));
    // A name as the listing gives it must lead back to its record, even when it holds a
    // replacement character. Small š and capital Š remain different names.
    EXPECT_TRUE(Find("\uFFFD1").has_value());
    EXPECT_EQ(Find("R\u0161")->Name, "R\u0161");
    EXPECT_FALSE(Find("R\u0160").has_value());
}

TEST_F(QueriesTest, AnEmptyCatalogueDeliversNothing) {
    Write({});
    EXPECT_TRUE(LoadAll().empty());
    EXPECT_TRUE(Search({"R", "LOW", 80, 8}).empty());
    EXPECT_FALSE(HoldsAnyRecord(catalogue_));
    // One byte short of a record counts as no record, so the file is not empty and yet the
    // catalogue is.
    testing::WriteBytes(file_, std::vector<unsigned char>(RecordSize - 1, 'R'));  // a fragment only
    EXPECT_TRUE(LoadAll().empty());
    EXPECT_FALSE(HoldsAnyRecord(catalogue_));
}

// The H may stand anywhere in the name. A small h does not count, and an empty name is LOW.
TEST(BrightnessClassTest, OnlyACapitalHCounts) {
    EXPECT_EQ(BrightnessClass("RH80"), "HIGH");
    EXPECT_EQ(BrightnessClass("R80H"), "HIGH");
    EXPECT_EQ(BrightnessClass("rc80h"), "LOW");
    EXPECT_EQ(BrightnessClass(""), "LOW");
}

TEST(PropertySheetTest, TextsOfEveryField) {
    TPanelType type = MakeType("R80I", 80, 16);
    type.Width = 960;
    type.Weight = -3;
    type.FullViewAngle = 120;
    type.TotalNumberPoints = 1280;
    type.PointsDistance = "";
    type.Luminous = "";
    const TPropertySheet sheet = PropertySheet(type);
    // The texts stand in the order of the properties. With fewer than PropertyCount the array
    // would be filled up with empty strings, and with more it would not compile.
    const std::array<std::string, PropertyCount> expected{"interior",
                                                          "960 mm",
                                                          "200 mm",
                                                          "Red",
                                                          "1",
                                                          "80",
                                                          "16",
                                                          "1280",
                                                          " mm",
                                                          "2-0-0",
                                                          " mcd",
                                                          "120 \u00B0",
                                                          "RS 485, PC software",
                                                          "8",
                                                          "12 V DC",
                                                          "230 V AC / 12 V DC, 60 W",
                                                          "aluminium",
                                                          "-3 kg"};
    EXPECT_EQ(sheet.Values, expected);
    EXPECT_EQ(sheet.Caption, " R80I ");
}

TEST(PropertySheetTest, BasicColourAndEnvironmentFromTheName) {
    struct Case {
        const char* Name;
        const char* Color;
        const char* Environment;
    };
    for (const Case& test : {Case{"FCR16", "Red, Green, Blue", "exterior"},
                             Case{"CR16", "Red, Green", "exterior"}, Case{"R16", "Red", "exterior"},
                             Case{"X16", "(none)", "exterior"}, Case{"RI", "Red", "interior"},
                             Case{"ri", "(none)", "exterior"}, Case{"", "(none)", "exterior"}}) {
        const TPropertySheet sheet = PropertySheet(MakeType(test.Name));
        // Index 3 is the basic colour and index 0 the environment, as in the full sheet above.
        EXPECT_EQ(sheet.Values[3], test.Color) << test.Name;
        EXPECT_EQ(sheet.Values[0], test.Environment) << test.Name;
    }
}

// The sheet for no type fills each value with "(none)" and has a caption of its own, padded with
// spaces as a type's name is.
TEST(PropertySheetTest, NoneSheet) {
    const TPropertySheet sheet = NoneSheet();
    for (const std::string& value : sheet.Values) {
        EXPECT_EQ(value, "(none)");
    }
    EXPECT_EQ(sheet.Caption, " Information ");
}

}  // namespace
}  // namespace katalog
