// The table of every type, for readers who choose a panel by what the job
// needs: the name and a column per property as the sheet shows it, filters
// on any column, the counts of a column's values, and sorting on any column
// in natural order. The queries are plain loops over the records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Catalogue.h"
#include "PanelType.h"
#include "PropertySheet.h"
#include "Queries.h"

namespace katalog {

enum class TColumnKind { Name, Number, Text };

struct TTableColumn {
    std::string_view Heading;  // the sheet's heading without its colon
    std::string_view Field;    // as dump names it; Environment and BasicColor beside
    TColumnKind Kind;
};

// The name, then the sheet's rows in their order: column c > 0 is sheet
// row c - 1.
inline constexpr std::size_t TableColumnCount = 1 + PropertyCount;
extern const std::array<TTableColumn, TableColumnCount> TableColumns;

// The column a field name stands for, letter case ignored.
std::optional<std::size_t> ColumnOfField(std::string_view field);
// "Name, Environment, Width, ...": the fields, for messages.
std::string FieldNamesText();

// A decimal as a sheet's text holds it: "10", "7,62", "7.62", spaces
// around it ignored; nothing where the text is no number ("n/a", "inf").
std::optional<double> DecimalOf(std::string_view text);

// A type's row: each column's value (the name, or the sheet's text without
// its unit) and each number column's number (none for a text that is none).
struct TTableRow {
    std::array<std::string, TableColumnCount> Values;
    std::array<std::optional<double>, TableColumnCount> Numbers;

    // The cell as the sheet shows it: the value and its unit.
    std::string Cell(std::size_t column) const;
};
void FillTableRow(const TPanelType& type, TTableRow& row);
// One column's value and number of a record into the row, straight from
// the record's bytes, its name in the row already.
void ReadTableColumn(const unsigned char* record, std::size_t column, TTableRow& row);
// The bytes of a record that a column's value is read from, given its
// name: records with the same bytes have the same value.
std::string_view ValueBytesOf(const unsigned char* record, std::size_t column,
                              std::string_view name);

// The text with letter case folded, as the comparisons ignore it.
std::string FoldedCase(std::string_view text);
// Natural order: runs of digits compare as the numbers they write, the
// other characters with letter case ignored; negative, 0 or positive.
int CompareNaturally(std::string_view left, std::string_view right);

// What a column lets through; an empty filter lets every type through.
// Number columns take the bounds and the numbers; texts and names the
// values, letter case ignored.
struct TColumnFilter {
    std::optional<double> From;  // inclusive, unless FromExcluded
    std::optional<double> To;    // inclusive, unless ToExcluded
    bool FromExcluded = false;
    bool ToExcluded = false;
    std::vector<double> NotNumbers;
    std::vector<std::string> AnyOf;     // one of these, where any is given
    std::vector<std::string> NoneOf;    // none of these
    std::vector<std::string> Contains;  // each of these within the value

    bool Empty() const;
};

// Whether the row's value of the column passes the column's filter.
bool PassesColumn(const TColumnFilter& filter, const TTableRow& row, std::size_t column);

// Filters on different columns combine: a type must pass them all.
struct TTableFilter {
    std::array<TColumnFilter, TableColumnCount> Columns;

    bool Empty() const;
};

struct TTableSort {
    std::size_t Column = 0;
    bool Descending = false;
};

// The bytes whose order is the natural order of the text: compared as
// bytes, two keys order as CompareNaturally orders their texts.
std::string NaturalKey(std::string_view text);
// The same key's first room bytes into into; how long the whole key is.
std::size_t NaturalKeyInto(std::string_view text, char* into, std::size_t room);

// A row's place in a sort: its column's number, else its value's natural
// key.
struct TSortKey {
    std::optional<double> Number;
    std::string Natural;
    std::size_t Record = 0;  // in file order
    // The natural key's first sixteen bytes, zeros after its end, in two
    // big-endian halves: most comparisons end in them.
    std::uint64_t Prefix[2] = {0, 0};
};
// Its Record is left 0, for the caller to number in file order.
TSortKey SortKeyOf(const TTableRow& row, std::size_t column);
// Numbers numerically, before every text that is no number; texts and
// names in natural order; ties in file order, descending too.
bool SortsBefore(const TTableSort& sort, const TSortKey& left, const TSortKey& right);

// The names of the types that meet the criteria and pass the filter, in
// file order, one complete scan.
void SearchTable(const TCatalogue& catalogue, const SearchCriteria& criteria,
                 const TTableFilter& filter, TNameSink& sink);
// The same, sorted.
std::vector<std::string> SortedTableNames(const TCatalogue& catalogue,
                                          const SearchCriteria& criteria,
                                          const TTableFilter& filter, const TTableSort& sort);

// How many types show each value of the column, among those the filters of
// the other columns let through; the values in natural order.
struct TValueCount {
    std::string Value;
    std::size_t Count = 0;

    bool operator==(const TValueCount&) const = default;
};
std::vector<TValueCount> CountValues(const TCatalogue& catalogue, const TTableFilter& filter,
                                     std::size_t column);

// What a table shows: the numbers of the records that pass, in the order
// shown, how many records there are, for each text column its values'
// counts under the other columns' filters, and the number columns' ranges;
// one scan.
struct TNumberRange {
    double Least = 0;
    double Most = 0;
};
struct TTableListing {
    std::vector<std::uint32_t> Records;
    std::size_t Total = 0;
    std::array<std::vector<TValueCount>, TableColumnCount> Counts;  // text columns only
    // Each number column's range over every record; none where none holds a number.
    std::array<std::optional<TNumberRange>, TableColumnCount> Ranges;
};
TTableListing ListTable(const TCatalogue& catalogue, const TTableFilter& filter,
                        const std::optional<TTableSort>& sort);

// The records of these numbers as the file holds them now; none for a
// number past its end.
std::vector<std::optional<TPanelType>> ReadTypesAt(const TCatalogue& catalogue,
                                                   const std::vector<std::uint32_t>& records);

}  // namespace katalog
