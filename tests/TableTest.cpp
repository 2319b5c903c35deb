// The table of types: the cases ktl and the page share
// (fixtures/table-cases.json), and the orders and numbers they rest on.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <numeric>
#include <random>
#include <stop_token>

#include "AtomicFile.h"
#include "FixtureTypes.h"
#include "Fixtures.h"
#include "NaturalOrder.h"
#include "PropertySheet.h"
#include "TypeTable.h"

namespace katalog {
namespace {

using testing::TemporaryDirectory;

std::size_t Column(const std::string& field) {
    const std::optional<std::size_t> column = PropertyNamed(field);
    if (!column) {
        ADD_FAILURE() << "no column " << field;
        return 0;
    }
    return *column;
}

TTableFilter FilterOf(const nlohmann::json& filters) {
    TTableFilter filter;
    for (const auto& [field, given] : filters.items()) {
        TColumnFilter& column = filter.Columns[Column(field)];
        if (given.contains("from")) {
            column.From = given.at("from").get<double>();
        }
        if (given.contains("to")) {
            column.To = given.at("to").get<double>();
        }
        for (const nlohmann::json& value : given.value("anyOf", nlohmann::json::array())) {
            column.AnyOf.push_back(FoldedCase(value.get<std::string>()));
        }
        if (given.contains("contains")) {
            column.Contains.push_back(FoldedCase(given.at("contains").get<std::string>()));
        }
    }
    return filter;
}

class TableTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixture_ = testing::TableCases();
        WriteCatalogue(file_, testing::TypesOfJson(fixture_.at("types")));
    }

    nlohmann::json fixture_;
    TemporaryDirectory directory_;
    std::string file_ = directory_.File("Types.ktl");
    TCatalogue catalogue_{file_};
};

std::vector<std::string> NamesOf(const TTypeTable& table,
                                 const std::vector<std::uint32_t>& records) {
    std::vector<std::string> names;
    for (const std::uint32_t record : records) {
        names.emplace_back(table.Name(record));
    }
    return names;
}

// Every case through the table in memory, and the unsorted ones through the
// query that streams over the file as well: the same names, counts and
// ranges.
TEST_F(TableTest, TheSharedCasesListSortAndCount) {
    const TTypeTable table(catalogue_);
    for (const nlohmann::json& test : fixture_.at("cases")) {
        SCOPED_TRACE(test.at("name").get<std::string>());
        std::optional<TTableSort> sort;
        if (test.contains("sort")) {
            sort = TTableSort{Column(test.at("sort").at("field").get<std::string>()),
                              test.at("sort").value("descending", false)};
        }
        const TTableFilter filter = FilterOf(test.at("filter"));
        const TTableListing listing = table.List(filter, sort);
        EXPECT_EQ(listing.Total, fixture_.at("types").size());
        const auto expected = test.at("names").get<std::vector<std::string>>();
        EXPECT_EQ(NamesOf(table, listing.Records), expected);
        if (!sort) {
            TNameList streamed;
            SearchTable(catalogue_, filter, streamed);
            EXPECT_EQ(streamed.Names, expected);
        }
    }
    for (const nlohmann::json& test : fixture_.at("counts")) {
        SCOPED_TRACE(test.at("name").get<std::string>());
        std::vector<std::pair<std::string, std::size_t>> counts;
        const std::size_t column = Column(test.at("field"));
        const TTableListing listing = table.List(FilterOf(test.at("filter")), std::nullopt,
                                                 TTypeTable::TColumnSet().set(column));
        for (const TValueCount& value : table.CountedValues(listing, column)) {
            counts.emplace_back(value.Value, value.Count);
        }
        EXPECT_EQ(counts,
                  (test.at("counts").get<std::vector<std::pair<std::string, std::size_t>>>()));
    }
    const TTableListing all = table.List({}, std::nullopt);
    ASSERT_TRUE(all.Ranges[Column("Width")]);
    EXPECT_EQ(all.Ranges[Column("Width")]->Least, 200);
    EXPECT_EQ(all.Ranges[Column("Width")]->Most, 1480);
    EXPECT_EQ(all.Ranges[Column("PointsDistance")]->Least, 7.62);  // n/a and "" hold none
    EXPECT_FALSE(all.Ranges[Column("Cover")]);
}

// The table answers for each record what the file holds: its type, its
// cells as the sheet shows them, and where a name is.
TEST_F(TableTest, HoldsEachRecordAsTheFileDoes) {
    const TTypeTable table(catalogue_);
    const std::vector<TPanelType> types = testing::TypesOfJson(fixture_.at("types"));
    ASSERT_EQ(table.Records(), types.size());
    for (std::size_t record = 0; record < types.size(); ++record) {
        SCOPED_TRACE(types[record].Name);
        EXPECT_EQ(table.Type(record), types[record]);
        const TPropertySheet sheet = PropertySheet(types[record]);
        for (std::size_t row = 0; row < PropertyCount; ++row) {
            EXPECT_EQ(table.Cell(record, row + 1), sheet.Values[row]);
        }
    }
    // A table-only column shows its value with its unit, and nothing, not
    // the unit alone, where the record gives none.
    EXPECT_EQ(table.Cell(0, Column("Power")), "60 W");  // C112x40
    EXPECT_EQ(table.Cell(2, Column("Power")), "");      // RH96x40
    // RH96x40 twice: the first in file order; "rh96X40" with letter case
    // ignored; X16 once, and no "X1".
    EXPECT_EQ(table.FindFirst("RH96x40"), 2u);
    EXPECT_EQ(table.FindIgnoringCase("rh96X40"), std::vector<std::size_t>{2});
    EXPECT_FALSE(table.FindFirst("rh96X40"));
    EXPECT_TRUE(table.FindIgnoringCase("X1").empty());
    const TTypeTable namesOnly(catalogue_, TTypeTable::TParts::Of({0}));
    EXPECT_EQ(namesOnly.FindFirst("RH96x40"), 2u);
    EXPECT_EQ(namesOnly.FindIgnoringCase("rh96X40"), std::vector<std::size_t>{2});

    EXPECT_FALSE(table.Stale());
    std::vector<TPanelType> reversed(types.rbegin(), types.rend());
    WriteCatalogue(file_, reversed);
    EXPECT_TRUE(table.Stale());
}

// A stop asked for gives the read up: no table is made.
TEST_F(TableTest, AStopAskedForGivesTheReadUp) {
    // On the heap: gcc 12 takes a stop source on the stack at -Og for one
    // used before it is made.
    const auto stop = std::make_unique<std::stop_source>();
    stop->request_stop();
    EXPECT_THROW(TTypeTable(catalogue_, TTypeTable::TParts::All(), stop->get_token()),
                 TTableReadStopped);
}

// How many types hold each value of any column, the names' and the
// numbers' too, as facets --field counts them.
TEST_F(TableTest, CountsTheValuesOfAnyColumn) {
    const TTypeTable table(catalogue_);
    const std::vector<TValueCount> names = table.ValueCounts(0);
    ASSERT_EQ(names.size(), 8u);
    EXPECT_EQ(names[0], (TValueCount{"C80x10", 1}));
    EXPECT_EQ(names[5], (TValueCount{"RH96x40", 2}));
    const std::vector<TValueCount> distances = table.ValueCounts(Column("PointsDistance"));
    ASSERT_FALSE(distances.empty());
    EXPECT_EQ(distances.front().Value, "7,62");  // numbers numerically, then the texts
    EXPECT_EQ(distances.back().Value, "n/a");
}

// The table in memory holds a column's values in as few bytes as they need:
// past 256 and 65,536 values of a column, every record's still its own.
TEST(TypeTableTest, ManyValuesOfAColumnSortAndFilterAsFew) {
    TemporaryDirectory directory;
    const std::string file = directory.File("Types.ktl");
    constexpr int Count = 70'000;
    {
        TAtomicFile out(file);
        for (int index = 0; index < Count; ++index) {
            TPanelType type = testing::MakeType("R" + std::to_string((index * 7919) % Count));
            type.Width = (index * 7919) % Count;  // each its own, none in order
            type.Weight = index % 300;            // past a byte's places
            out.Append(EncodeRecord(type));
        }
        out.Commit();
    }
    const TTypeTable index(TCatalogue{file});
    ASSERT_EQ(index.Records(), static_cast<std::size_t>(Count));
    TTableFilter filter;
    filter.Columns[Column("Width")].From = Count - 5;
    const TTableListing widest = index.List(filter, TTableSort{Column("Width"), true});
    ASSERT_EQ(widest.Records.size(), 5u);
    for (std::size_t place = 0; place < widest.Records.size(); ++place) {
        EXPECT_EQ((widest.Records[place] * 7919) % Count, Count - 1 - place);
    }
    // By name, naturally: R0, R1, ..., R69999, whichever record holds each.
    const TTableListing names = index.List({}, TTableSort{0, false});
    ASSERT_EQ(names.Records.size(), static_cast<std::size_t>(Count));
    for (const std::size_t place : {0u, 1u, 9u, 10u, 69'999u}) {
        EXPECT_EQ((names.Records[place] * 7919) % Count, place) << place;
    }
    EXPECT_EQ(index.List({}, std::nullopt).Ranges[Column("Weight")]->Most, 299);
}

// Records alike but for their names are read once a block: each still has
// its own values, where most are alike (one differing only in a last
// letter) and where few are (each width its own), past a block's end.
TEST(TypeTableTest, RecordsAlikeButForTheirNamesKeepTheirOwnValues) {
    TemporaryDirectory directory;
    const std::string file = directory.File("Types.ktl");
    std::vector<TPanelType> types;
    constexpr int Block = static_cast<int>(TTypeTable::ScanBlockRecords);
    for (int index = 0; index < 2 * Block + 400; ++index) {
        // The name's class its own: alike records differ in what it gives.
        const std::string kind = std::array{"R", "CH", "FI", "RH", "C"}[index % 5];
        TPanelType type = testing::MakeType(kind + std::to_string(index), 80, 8 + index % 2);
        type.Cover = index % 3 == 0 ? "glass" : "aluminium";
        if (index == 300) {
            type.SourceForAdapter = "230 V AC / 12 V DC, 61 W";
        }
        if (index >= Block - 300) {
            type.Width = index;
        }
        types.push_back(type);
    }
    WriteCatalogue(file, types);
    const TTypeTable table(TCatalogue{file});
    ASSERT_EQ(table.Records(), types.size());
    for (std::size_t record = 0; record < types.size(); ++record) {
        ASSERT_EQ(table.Type(record), types[record]) << record;
        for (std::size_t column = 1; column < TableColumnCount; ++column) {
            ASSERT_EQ(table.Value(record, column), ValueOf(types[record], Properties[column]))
                << record << " " << Properties[column].Field;
        }
    }
    EXPECT_EQ(table.Cell(300, Column("Power")), "61 W");
    const TTableListing all = table.List({}, std::nullopt);
    const std::size_t cover = Column("Cover");
    std::vector<std::uint32_t> expected(table.ValueCount(cover), 0);
    for (const TPanelType& type : types) {
        for (std::uint32_t place = 0; place < expected.size(); ++place) {
            expected[place] += table.ValueText(cover, place) == type.Cover ? 1 : 0;
        }
    }
    EXPECT_EQ(all.Counts[cover], expected);
}

// The first rows of an order, found in a pass over one column, are the
// first rows of the whole table's listing in it: numbers before the texts
// that are none, natural order, ties in file order either way, across
// blocks, and no more than asked for; of a stored column, one made from
// the name and one derived from another.
TEST(TypeTableTest, TheFirstRowsListAsTheWholeTableBegins) {
    TemporaryDirectory directory;
    const std::string file = directory.File("Types.ktl");
    std::vector<TPanelType> types;
    for (int index = 0; index < 3 * 585 + 7; ++index) {
        // Names alike in tens, R9 after R10, letters in either case before
        // the digits; each record known by its weight.
        const int spread = (index * 7919) % 1762;
        const std::string letters = std::array{"R", "CH", "FI", "rh", "C", "Ch", "RH-"}[spread % 7];
        TPanelType type = testing::MakeType(letters + std::to_string(spread % 700 / 10));
        type.Weight = index;
        type.Width = 840 + spread % 4 * 160;
        type.PointsDistance = std::array{"n/a", "7,62", "10", "-3", "7.62", "N/A"}[spread % 6];
        type.Cover = std::array{"glass", "Glass", "aluminium 2", "aluminium 10"}[spread % 4];
        type.SourceForAdapter = std::array{"230 V AC / 12 V DC, 60 W", "230 V AC / 5 V DC, 7,5 W",
                                           "230 V AC", "24 V DC, 100 W", ""}[spread % 5];
        types.push_back(type);
    }
    WriteCatalogue(file, types);
    const TCatalogue catalogue{file};
    const TTypeTable whole(catalogue);
    for (const std::string field :
         {"Name", "Width", "PointsDistance", "Cover", "BasicColor", "Power"}) {
        for (const bool descending : {false, true}) {
            for (const std::size_t count : {0u, 1u, 150u, 600u}) {
                SCOPED_TRACE(field + (descending ? " descending, " : ", ") + std::to_string(count));
                const TTableSort sort{Column(field), descending};
                const TTypeTable first = TTypeTable::FirstRows(catalogue, sort, count);
                const std::vector<std::uint32_t> rows = first.List({}, sort).Records;
                const std::vector<std::uint32_t> all = whole.List({}, sort).Records;
                ASSERT_EQ(rows.size(), std::min(count, TTypeTable::FirstRowsAtMost));
                for (std::size_t row = 0; row < rows.size(); ++row) {
                    ASSERT_EQ(first.Type(rows[row]), whole.Type(all[row])) << row;
                }
            }
        }
    }
}

// A column whose first block's values are each their own is given room for
// as many in every block; where the later blocks repeat one value, the
// table holds no more than where the block of its own values comes last.
TEST(TypeTableTest, RoomForValuesNeverMetIsGivenBack) {
    TemporaryDirectory directory;
    const auto bytesOf = [&](bool ownFirst) {
        std::vector<TPanelType> types;
        constexpr int Block = static_cast<int>(TTypeTable::ScanBlockRecords);
        for (int index = 0; index < 8 * Block; ++index) {  // eight blocks
            TPanelType type = testing::MakeType("R" + std::to_string(index));
            const bool own = ownFirst ? index < Block : index >= 7 * Block;
            type.Cover = own ? "cover " + std::to_string(index) : "glass";
            types.push_back(type);
        }
        const std::string file = directory.File(ownFirst ? "First.ktl" : "Last.ktl");
        WriteCatalogue(file, types);
        const TTypeTable table(TCatalogue{file});
        EXPECT_EQ(table.ValueCount(Column("Cover")), TTypeTable::ScanBlockRecords + 1);
        return table.Bytes();
    };
    const std::size_t last = bytesOf(false);
    EXPECT_LT(bytesOf(true), last * 9 / 8) << last;
}

// A column whose first block's values are each their own takes each later
// value as its own too, and joins one met again to its first as it is
// ranked: each text is held once, at the place it would have had had it
// been looked up (of its first record, in file order), alike in rank
// exactly where it sorts as equal, equals in the order of their bytes; of
// a text column and a number column, with few values and with more than
// one worker ranks at once; and where the later values turn out to be a
// few thousand met in turn, or forty, and are looked up again.
TEST(TypeTableTest, ValuesOfTheirOwnAtFirstAreJoinedWhereTheyComeAgain) {
    TemporaryDirectory directory;
    struct TCase {
        int Count;
        int Values;  // after the first block
        bool InTurn;
    };
    constexpr int Block = static_cast<int>(TTypeTable::ScanBlockRecords);
    for (const TCase& shape : {TCase{4 * Block, 3 * Block, false}, TCase{15 * Block, 60171, false},
                               TCase{5 * Block, 1500, true}, TCase{5 * Block, 40, true}}) {
        const int count = shape.Count;
        SCOPED_TRACE(std::to_string(count) + " records, " + std::to_string(shape.Values));
        const std::string file = directory.File(std::to_string(shape.Values) + ".ktl");
        std::vector<TPanelType> types;
        for (int index = 0; index < count; ++index) {
            // After the first block, repeats of its values, in letter case
            // and with a leading zero, and new ones.
            const int spread = index < Block  ? index
                               : shape.InTurn ? index % shape.Values
                                              : (index * 7919) % shape.Values;
            TPanelType type = testing::MakeType("R" + std::to_string(index));
            type.Cover =
                std::array{"cover ", "Cover ", "cover 0"}[index < Block ? 0 : index / 7 % 3] +
                std::to_string(spread);
            type.Weight = 1000 + spread;
            types.push_back(type);
        }
        WriteCatalogue(file, types);
        const TTypeTable table(TCatalogue{file});
        for (const std::string field : {"Cover", "Weight"}) {
            SCOPED_TRACE(field);
            const std::size_t column = Column(field);
            std::map<std::string, std::uint32_t> places;
            std::vector<std::uint32_t> counts;
            for (std::size_t record = 0; record < types.size(); ++record) {
                const std::string text = ValueOf(types[record], Properties[column]);
                const auto [found, added] =
                    places.emplace(text, static_cast<std::uint32_t>(places.size()));
                counts.resize(places.size());
                ++counts[found->second];
                ASSERT_EQ(table.PlaceOf(record, column), found->second) << record;
            }
            ASSERT_EQ(table.ValueCount(column), places.size());
            for (const auto& [text, place] : places) {
                ASSERT_EQ(table.ValueText(column, place), text);
            }
            const TTableListing all =
                table.List({}, std::nullopt, TTypeTable::TColumnSet().set(column));
            EXPECT_EQ(all.Counts[column], counts);
            std::vector<std::uint32_t> inOrder = table.ValuesInOrder(column);
            ASSERT_EQ(table.ValueRank(column, inOrder.front()), 0u);
            for (std::size_t at = 1; at < inOrder.size(); ++at) {
                const std::string_view before = table.ValueText(column, inOrder[at - 1]);
                const std::string_view after = table.ValueText(column, inOrder[at]);
                const int order = CompareNaturally(before, after);
                ASSERT_TRUE(order < 0 || (order == 0 && before < after)) << at;
                ASSERT_EQ(table.ValueRank(column, inOrder[at]),
                          table.ValueRank(column, inOrder[at - 1]) + (order == 0 ? 0 : 1))
                    << at;
            }
            std::sort(inOrder.begin(), inOrder.end());
            std::vector<std::uint32_t> each(places.size());
            std::iota(each.begin(), each.end(), 0);
            EXPECT_EQ(inOrder, each);
        }
    }
}

// The streaming query's readers remember each value's verdict, up to a
// bound: past it, over more values than that and more blocks than are read
// ahead at once, it lists what the table in memory lists.
TEST(TypeTableTest, TheStreamedQueryListsAsTheTableWhateverTheValues) {
    TemporaryDirectory directory;
    const std::string file = directory.File("Types.ktl");
    std::vector<TPanelType> types;
    for (int index = 0; index < 50'000; ++index) {
        TPanelType type =
            testing::MakeType(std::string(index % 4 == 0 ? "RI" : "C") + std::to_string(index));
        // Values of one word, of two, and longer.
        const char* const kinds[] = {"c", "covered ", "a cover of the longer kind "};
        type.Cover = kinds[index % 3] + std::to_string(index % 3'000);
        type.PointsDistance = index % 7 == 0 ? "7,62" : "10";
        types.push_back(type);
    }
    WriteCatalogue(file, types);
    const TCatalogue catalogue{file};
    const TTypeTable table(catalogue);
    TTableFilter filter;
    filter.Columns[Column("Cover")].Contains.push_back("7");
    filter.Columns[Column("PointsDistance")].To = 9;
    filter.Columns[Column("Environment")].AnyOf.push_back("exterior");
    TNameList streamed;
    SearchTable(catalogue, filter, streamed);
    const std::vector<std::string> listed =
        NamesOf(table, table.List(filter, std::nullopt).Records);
    EXPECT_FALSE(listed.empty());
    EXPECT_EQ(streamed.Names, listed);
}

// The table in memory orders names by their natural keys' first bytes, and
// knows a value by the bytes it is read from: names alike that far, and
// values whose bytes differ but read the same, list and count as natural
// order and their texts say.
TEST(TypeTableTest, NamesAndValuesAlikeListInNaturalOrder) {
    TemporaryDirectory directory;
    const std::string file = directory.File("Types.ktl");
    // Digits make a key three bytes each: these keys are 61 bytes long and
    // part in their last ones; others end at 32 bytes or around them.
    const std::string alike = "R1b1c1d1e1f1g1h1i1j1k1l1m1n1o1";
    const std::vector<std::string> names = {alike + "q",
                                            alike + "p",
                                            alike + "P",
                                            alike,
                                            "R1b1c1d1e1f1g1h1i1j1k1l1m1n1o",
                                            "Rabcdefghijklmnopqrstuvwxyz1234",
                                            "Rabcdefghijklmnopqrstuvwxyz123",
                                            "rABCDEFGHIJKLMNOPQRSTUVWXYZ1234",
                                            alike + "p",
                                            "R01",
                                            "R1",
                                            "R001x"};
    {
        TAtomicFile out(file);
        for (std::size_t index = 0; index < names.size(); ++index) {
            TRecordBytes record = EncodeRecord(testing::MakeType(names[index]));
            // Cover: one byte the code page has no character for, two kinds.
            record[layout::Cover.Offset] = 1;
            record[layout::Cover.Offset + 1] = index % 2 == 0 ? 0x81 : 0x83;
            out.Append(record);
        }
        out.Commit();
    }
    const TTypeTable table(TCatalogue{file});
    for (const bool descending : {false, true}) {
        SCOPED_TRACE(descending ? "descending" : "ascending");
        // Natural order, ties in file order either way.
        std::vector<std::size_t> expected(names.size());
        for (std::size_t index = 0; index < names.size(); ++index) {
            expected[index] = index;
        }
        std::stable_sort(expected.begin(), expected.end(),
                         [&](std::size_t left, std::size_t right) {
                             const int order = CompareNaturally(names[left], names[right]);
                             return descending ? order > 0 : order < 0;
                         });
        const TTableListing listing = table.List({}, TTableSort{0, descending});
        EXPECT_EQ(std::vector<std::size_t>(listing.Records.begin(), listing.Records.end()),
                  expected);
    }
    const TTableListing all = table.List({}, std::nullopt);
    const std::vector<TValueCount> covers = table.CountedValues(all, Column("Cover"));
    ASSERT_EQ(covers.size(), 1u);
    EXPECT_EQ(covers.front().Count, names.size());
}

TEST_F(TableTest, TheWindowsCriteriaCombineWithTheFilters) {
    TTableFilter filter;
    filter.Criteria = {"R", "HIGH", 0, 0};
    filter.Columns[Column("Weight")].From = 6;
    TNameList names;
    SearchTable(catalogue_, filter, names);
    const std::vector<std::string> expected{"RH96x40", "RH112x50"};
    EXPECT_EQ(names.Names, expected);
    const TTypeTable table(catalogue_);
    EXPECT_EQ(NamesOf(table, table.List(filter, TTableSort{Column("Weight"), false}).Records),
              (std::vector<std::string>{"RH96x40", "RH112x50"}));
    filter.Criteria.XPointsFilter = 112;
    EXPECT_EQ(NamesOf(table, table.List(filter, std::nullopt).Records),
              std::vector<std::string>{"RH112x50"});
}

TEST(PropertiesTest, NameEachPropertyOnceAsTheSheetShowsIt) {
    EXPECT_EQ(Properties[0].Heading, "Name");
    EXPECT_EQ(Properties[Column("Width")].Heading, "Width");
    EXPECT_EQ(SheetHeading(SheetRowOf("LEDPoint")), "LED / Point [R-G-B]:");
    EXPECT_EQ(Properties[Column("PointsDistance")].Kind, TPropertyKind::Number);
    EXPECT_EQ(Properties[Column("Environment")].Kind, TPropertyKind::Text);
    EXPECT_FALSE(PropertyNamed("Colour"));
    EXPECT_EQ(PropertyNamed("ledpoint"), PropertyOf("LEDPoint"));
    // The record's fields in the order of their places, as dump writes them.
    ASSERT_EQ(RecordFields.size(), 17u);
    EXPECT_STREQ(RecordFields[0].Layout.FieldName, "Name");
    EXPECT_STREQ(RecordFields[16].Layout.FieldName, "PointsDistance");
    for (std::size_t field = 1; field < RecordFields.size(); ++field) {
        EXPECT_LT(RecordFields[field - 1].Layout.Offset, RecordFields[field].Layout.Offset);
    }
    TPanelType type = testing::MakeType("C112x40");
    EXPECT_EQ(ValueOf(type, Properties[Column("BasicColor")]), "Red, Green");
    // Power: the watts the adapter's text gives, as written.
    for (const auto& [adapter, watts] :
         std::vector<std::pair<std::string, std::string>>{{"230 V AC / 12 V DC, 60 W", "60"},
                                                          {"24 V DC, 150W", "150"},
                                                          {"12 V, 7,5 W", "7,5"},
                                                          {"2 x 30 W", "30"},
                                                          {"built-in, 230 V AC, 50 Hz", ""},
                                                          {"WiFi, 12 V", ""},
                                                          {"W", ""},
                                                          {"50 Wh", ""}}) {
        type.SourceForAdapter = adapter;
        EXPECT_EQ(ValueOf(type, Properties[Column("Power")]), watts) << adapter;
    }
    EXPECT_EQ(ValueOf(type, Properties[Column("Environment")]), "exterior");
    EXPECT_EQ(CaptionOf("R80"), " R80 ");
}

// Many texts, sorted by their keys' bytes and on several cores, order as
// the comparison orders them, equals in their own order and marked as
// ties: keys that part at every byte held and past them, keys that end in
// a zero byte (a run of zeros), letter case, and texts met many times.
TEST(TableOrderTest, ManyTextsOrderAsTheComparison) {
    const std::string alike = "R1b1c1d1e1f1g1h1i1j1k1l1m1n1o1";  // a 61-byte key
    std::vector<std::string> stems = {"", "R0", "R00", "r0", "R", "R0a", "Č", "č", "Cz", alike};
    for (std::size_t at = 0; at < 40; ++at) {
        stems.push_back(alike.substr(0, at) + "q");
        stems.push_back(alike.substr(0, at) + "P");
    }
    std::mt19937 random(11);
    for (const std::size_t count : {std::size_t{500}, std::size_t{70000}}) {
        SCOPED_TRACE(std::to_string(count) + " texts");
        std::vector<std::string> texts;
        for (std::size_t index = 0; index < count; ++index) {
            texts.push_back(stems[random() % stems.size()] + std::to_string(random() % 30));
        }
        std::vector<std::uint32_t> expected(count);
        std::iota(expected.begin(), expected.end(), 0u);
        std::stable_sort(expected.begin(), expected.end(), [&](std::uint32_t a, std::uint32_t b) {
            return CompareNaturally(texts[a], texts[b]) < 0;
        });
        const TNaturalOrder order =
            OrderNaturally(count, [&](std::size_t item) { return std::string_view(texts[item]); });
        ASSERT_EQ(order.Order, expected);
        for (std::size_t place = 1; place < count; ++place) {
            ASSERT_EQ(order.Ties[place],
                      CompareNaturally(texts[expected[place - 1]], texts[expected[place]]) == 0)
                << place;
        }
    }
}

TEST(TableOrderTest, NaturalOrderAndDecimals) {
    struct TCase {
        std::string_view Left, Right;
        int Order;
    };
    const TCase cases[] = {
        {"C80x10", "C112x40", -1}, {"c112x40", "C112X40", 0},
        {"R9", "R10", -1},         {"R007", "R7", 0},
        {"R7a", "R7", 1},          {"", "a", -1},
        {"x2y", "x10", -1},        {"Čierny", "čierny", 0},
        {"a1b2", "a1b10", -1},     {"99999999999999999999", "100000000000000000000", -1},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(std::string(test.Left) + " / " + std::string(test.Right));
        EXPECT_EQ(CompareNaturally(test.Left, test.Right), test.Order);
        EXPECT_EQ(CompareNaturally(test.Right, test.Left), -test.Order);
        // The sort's keys order as the comparison does.
        const int keys = NaturalKey(test.Left).compare(NaturalKey(test.Right));
        EXPECT_EQ((keys > 0) - (keys < 0), test.Order);
    }
    EXPECT_EQ(DecimalOf("10"), 10.0);
    EXPECT_EQ(DecimalOf("7,62"), 7.62);
    EXPECT_EQ(DecimalOf(" 7.62 "), 7.62);
    EXPECT_EQ(DecimalOf("-3"), -3.0);
    EXPECT_EQ(DecimalOf("+5"), 5.0);
    for (const std::string_view none : {"", "n/a", "7,62 mm", "1,2,3", " ", "inf", "nan", "1e999",
                                        "1e3", "0x50", ".5", "5.", "- 3"}) {
        EXPECT_FALSE(DecimalOf(none)) << none;
    }
}

}  // namespace
}  // namespace katalog
