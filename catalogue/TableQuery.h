// The table of types' query: what a filter on any column lets through, the
// order a column sorts in, and what a listing shows; and the one query of
// it that streams over the file, for a filter with no order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Catalogue.h"
#include "Properties.h"
#include "Queries.h"

namespace katalog {

// A column of the table for each property: the name, the sheet's rows,
// then the table's own.
inline constexpr std::size_t TableColumnCount = PropertyTableSize;

// A decimal number as a text holds it: "10", "-3", "7,62", "7.62", spaces
// around it ignored; nothing where the text is no plain decimal ("n/a",
// "1e3", "inf").
std::optional<double> DecimalOf(std::string_view text);

// What a column lets through; an empty filter lets every type through.
// Number columns take the bounds and the numbers; texts and names the
// values, letter case ignored (the filter's texts folded already).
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
    bool operator==(const TColumnFilter&) const = default;
};

// Whether a value of the column, its text and its number (none for a text
// that is no number), passes the column's filter.
bool PassesColumn(const TColumnFilter& filter, std::size_t column, std::string_view value,
                  std::optional<double> number);

// The window's four criteria and a filter on any column: a type must meet
// them all.
struct TTableFilter {
    SearchCriteria Criteria;
    std::array<TColumnFilter, TableColumnCount> Columns;

    bool Empty() const;
    bool operator==(const TTableFilter&) const = default;
};

// Numbers numerically, before every text that is no number; texts and
// names in natural order; ties in file order, descending too.
struct TTableSort {
    std::size_t Column = 0;
    bool Descending = false;

    bool operator==(const TTableSort&) const = default;
};

struct TNumberRange {
    double Least = 0;
    double Most = 0;
};

struct TValueCount {
    std::string Value;
    std::size_t Count = 0;

    bool operator==(const TValueCount&) const = default;
};

// What a table shows: the numbers of the records that pass, in the order
// shown; how many records there are; for each text column, how many of
// the records its own filter aside lets through hold each of its values,
// by the value's place among the column's values; and each number
// column's range over every record (none where none holds a number).
struct TTableListing {
    std::vector<std::uint32_t> Records;
    std::size_t Total = 0;
    std::array<std::vector<std::uint32_t>, TableColumnCount> Counts;
    std::array<std::optional<TNumberRange>, TableColumnCount> Ranges;
};

// A record's value of a column, straight from its bytes, its name decoded
// already: the value's text, without its unit, and its number.
void ReadColumn(const unsigned char* record, std::size_t column, std::string_view name,
                std::string& text, std::optional<double>& number);
// The bytes of a record that a column's value is made from, given its
// name: records with the same bytes have the same value. Where they are
// not in one piece, they are put together in scratch.
std::string_view ColumnBytes(const unsigned char* record, std::size_t column, std::string_view name,
                             std::string& scratch);

// The names of the types that meet the criteria and pass the filter, in
// file order, one complete scan: the one query that needs no table in
// memory, for a filter with no order.
void SearchTable(const TCatalogue& catalogue, const TTableFilter& filter, TNameSink& sink);

}  // namespace katalog
