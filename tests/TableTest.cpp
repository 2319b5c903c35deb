// The table of types: the cases ktl and the page share
// (fixtures/table-cases.json), and the orders and numbers they rest on.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "AtomicFile.h"
#include "FixtureTypes.h"
#include "Fixtures.h"
#include "TableIndex.h"
#include "TypeTable.h"

namespace katalog {
namespace {

using testing::TemporaryDirectory;

std::size_t Column(const std::string& field) {
    const std::optional<std::size_t> column = ColumnOfField(field);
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

TEST_F(TableTest, TheSharedCasesListSortAndCount) {
    for (const nlohmann::json& test : fixture_.at("cases")) {
        SCOPED_TRACE(test.at("name").get<std::string>());
        const TTableFilter filter = FilterOf(test.at("filter"));
        std::vector<std::string> names;
        if (test.contains("sort")) {
            const nlohmann::json& sort = test.at("sort");
            names = SortedTableNames(
                catalogue_, {}, filter,
                {Column(sort.at("field").get<std::string>()), sort.value("descending", false)});
        } else {
            TNameList list;
            SearchTable(catalogue_, {}, filter, list);
            names = list.Names;
        }
        EXPECT_EQ(names, test.at("names").get<std::vector<std::string>>());
    }
    for (const nlohmann::json& test : fixture_.at("counts")) {
        SCOPED_TRACE(test.at("name").get<std::string>());
        std::vector<std::pair<std::string, std::size_t>> counts;
        for (const TValueCount& value :
             CountValues(catalogue_, FilterOf(test.at("filter")), Column(test.at("field")))) {
            counts.emplace_back(value.Value, value.Count);
        }
        EXPECT_EQ(counts,
                  (test.at("counts").get<std::vector<std::pair<std::string, std::size_t>>>()));
    }
}

// The window's table lists record numbers and counts every text column in
// one scan: the same answers.
TEST_F(TableTest, TheTablesListingAgreesWithTheQueries) {
    for (const nlohmann::json& test : fixture_.at("cases")) {
        SCOPED_TRACE(test.at("name").get<std::string>());
        std::optional<TTableSort> sort;
        if (test.contains("sort")) {
            sort = TTableSort{Column(test.at("sort").at("field").get<std::string>()),
                              test.at("sort").value("descending", false)};
        }
        const TTableFilter filter = FilterOf(test.at("filter"));
        const TTableListing listing = ListTable(catalogue_, filter, sort);
        EXPECT_EQ(listing.Total, fixture_.at("types").size());
        std::vector<std::string> names;
        for (const std::optional<TPanelType>& type : ReadTypesAt(catalogue_, listing.Records)) {
            ASSERT_TRUE(type);
            names.push_back(type->Name);
        }
        EXPECT_EQ(names, test.at("names").get<std::vector<std::string>>());
        for (std::size_t column = 1; column < TableColumnCount; ++column) {
            if (TableColumns[column].Kind == TColumnKind::Text) {
                EXPECT_EQ(listing.Counts[column], CountValues(catalogue_, filter, column))
                    << TableColumns[column].Field;
            }
        }
    }
    EXPECT_FALSE(ReadTypesAt(catalogue_, {99}).front());  // past the end
    const TTableListing all = ListTable(catalogue_, {}, std::nullopt);
    ASSERT_TRUE(all.Ranges[Column("Width")]);
    EXPECT_EQ(all.Ranges[Column("Width")]->Least, 200);
    EXPECT_EQ(all.Ranges[Column("Width")]->Most, 1480);
    EXPECT_EQ(all.Ranges[Column("PointsDistance")]->Least, 7.62);  // n/a and "" hold none
    EXPECT_FALSE(all.Ranges[Column("Cover")]);
}

// The table in memory holds a column's values in as few bytes as they need:
// past 256 and 65,536 values of a column, every record's still its own.
TEST(TableIndexTest, ManyValuesOfAColumnSortAndFilterAsFew) {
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
    const TTableIndex index(TCatalogue{file});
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

// The table in memory orders names by their natural keys' first bytes, and
// knows a value by the bytes it is read from: names alike that far, and
// values whose bytes differ but read the same, list and count as the scan
// lists and counts them.
TEST(TableIndexTest, NamesAndValuesAlikeListAsTheScanListsThem) {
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
    const TCatalogue catalogue{file};
    const TTableIndex index(catalogue);
    for (const bool descending : {false, true}) {
        SCOPED_TRACE(descending ? "descending" : "ascending");
        const TTableListing listing = index.List({}, TTableSort{0, descending});
        std::vector<std::string> listed;
        for (const std::size_t record : listing.Records) {
            listed.push_back(names[record]);
        }
        EXPECT_EQ(listed, SortedTableNames(catalogue, {}, {}, TTableSort{0, descending}));
    }
    const TTableListing all = index.List({}, std::nullopt);
    const std::size_t cover = Column("Cover");
    EXPECT_EQ(all.Counts[cover], CountValues(catalogue, {}, cover));
    ASSERT_EQ(all.Counts[cover].size(), 1u);
    EXPECT_EQ(all.Counts[cover].front().Count, names.size());
}

TEST_F(TableTest, TheWindowsCriteriaCombineWithTheFilters) {
    TNameList names;
    TTableFilter filter;
    filter.Columns[Column("Weight")].From = 6;
    SearchTable(catalogue_, {"R", "HIGH", 0, 0}, filter, names);
    EXPECT_EQ(names.Names, (std::vector<std::string>{"RH96x40", "RH112x50"}));
}

TEST(TableColumnsTest, AreTheSheetsRowsAsItShowsThem) {
    ASSERT_EQ(TableColumns.size(), 19u);
    EXPECT_EQ(TableColumns[0].Heading, "Name");
    EXPECT_EQ(TableColumns[Column("Width")].Heading, "Width");
    EXPECT_EQ(TableColumns[Column("ledpoint")].Heading, "LED / Point [R-G-B]");
    EXPECT_EQ(TableColumns[Column("PointsDistance")].Kind, TColumnKind::Number);
    EXPECT_EQ(TableColumns[Column("Environment")].Kind, TColumnKind::Text);
    EXPECT_FALSE(ColumnOfField("Colour"));
    int numbers = 0;
    for (const TTableColumn& column : TableColumns) {
        numbers += column.Kind == TColumnKind::Number ? 1 : 0;
    }
    EXPECT_EQ(numbers, 10);  // the nine stored numbers and Points Distance

    TTableRow row;
    FillTableRow(testing::MakeType("C112x40"), row);
    EXPECT_EQ(row.Cell(Column("Width")), row.Values[Column("Width")] + " mm");
    EXPECT_EQ(row.Cell(Column("BasicColor")), "Red, Green");
    EXPECT_EQ(row.Cell(Column("Environment")), "exterior");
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
    for (const std::string_view none :
         {"", "n/a", "7,62 mm", "1,2,3", " ", "inf", "nan", "1e999"}) {
        EXPECT_FALSE(DecimalOf(none)) << none;
    }
}

}  // namespace
}  // namespace katalog
