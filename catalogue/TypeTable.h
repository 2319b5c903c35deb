// The table of types held in memory: the one table the window's table,
// ktl's sorted, counted and compared types and the web page's data all read.
// One scan of the catalogue makes it: for each column, each value once, and
// each record's value as the value's place among them; every record's
// name. A listing is then a plain loop over the records, with no read of
// the file: each value passes a filter or not once, and a sort is by each
// value's rank, so that ties stay in file order.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "Catalogue.h"
#include "LargeAllocator.h"
#include "PanelType.h"
#include "Record.h"
#include "TableQuery.h"

namespace katalog {

class TNaturalOrderRoom;

// A table's read given up, as its reader asked.
class TTableReadStopped : public std::runtime_error {
public:
    TTableReadStopped() : std::runtime_error("the read of the table was stopped") {}
};

class TTypeTable {
public:
    // What of the catalogue the table holds: its columns (column 0, the
    // names), and whether the names are put in their natural order (for a
    // sort by name and for finding a name quickly). A command that needs
    // a column or two reads no more.
    struct TParts {
        std::bitset<TableColumnCount> Columns;
        bool NameOrder = false;

        static TParts All();
        // The names and every stored column: enough for a record's type.
        static TParts Stored();
        static TParts Of(std::initializer_list<std::size_t> columns, bool nameOrder = false);
        bool Holds(std::size_t column) const { return Columns.test(column); }
    };

    // Reads the catalogue, as it is now, in one scan. The catalogue's
    // state is taken first, so that a file changed meanwhile is found stale.
    // A stop asked for ends the read at the next block, or before the next
    // column is ranked: no table is made, and TTableReadStopped is thrown.
    explicit TTypeTable(const TCatalogue& catalogue, const TParts& parts = TParts::All(),
                        std::stop_token stop = {});
    // The table of the first records, up to count (at most FirstRowsAtMost),
    // as a listing of the whole catalogue in the sort's order begins with
    // them: the rows a window shows while the whole table is read. One
    // pass reads the sort's column alone; a stop asked for ends it as above.
    static TTypeTable FirstRows(const TCatalogue& catalogue, const TTableSort& sort,
                                std::size_t count, std::stop_token stop = {});
    static constexpr std::size_t FirstRowsAtMost = 512;
    // The records of a block of the scan that makes a table: a reader finds
    // the records alike but for their names, and each column's values,
    // once within a block, and a block eight times the reader's own (some
    // 2 MiB) finds each an eighth as often. Over a million types of few
    // values, the scan took 82 ms on two cores where it took 141.
    static constexpr std::size_t ScanBlockRecords = 8 * 585;

    const TCatalogue& Catalogue() const { return catalogue_; }
    const TParts& Parts() const { return parts_; }
    // Whether the catalogue's file has changed since the table was read.
    bool Stale() const;
    std::size_t Records() const { return records_; }

    // A record's value of a column it holds: its text without its unit, its
    // number (none for a text that is no number), and its text with its
    // unit, as the sheet and the table show it.
    std::string_view Value(std::size_t record, std::size_t column) const;
    std::optional<double> Number(std::size_t record, std::size_t column) const;
    std::string Cell(std::size_t record, std::size_t column) const;
    std::string_view Name(std::size_t record) const { return NameOf(record); }
    // The record as a type: of a table that holds every stored column.
    TPanelType Type(std::size_t record) const;

    // A column's values, each once, by their places: the place of a
    // record's, how many there are, and each one's text, number and rank
    // (equal for values that sort as equals).
    std::uint32_t PlaceOf(std::size_t record, std::size_t column) const {
        return columns_[column].Ids[record];
    }
    std::size_t ValueCount(std::size_t column) const { return columns_[column].Starts.size() - 1; }
    std::string_view ValueText(std::size_t column, std::uint32_t place) const;
    std::optional<double> ValueNumber(std::size_t column, std::uint32_t place) const;
    std::uint32_t ValueRank(std::size_t column, std::uint32_t place) const {
        return columns_[column].Ranks[place];
    }
    // A number column's range over every record; none where none holds a
    // number.
    const std::optional<TNumberRange>& Range(std::size_t column) const { return ranges_[column]; }
    // The places in the column's order; values equal but for letter case
    // in the order of their bytes.
    const std::vector<std::uint32_t>& ValuesInOrder(std::size_t column) const {
        return columns_[column].InOrder;
    }
    // A listing's counts of a text column as values and counts, in the
    // column's order, the values no type listed holds left out.
    std::vector<TValueCount> CountedValues(const TTableListing& listing, std::size_t column) const;
    // How many records hold each value of a column, the name's too (of a
    // table with its names' order), in the column's order.
    std::vector<TValueCount> ValueCounts(std::size_t column) const;
    // Each record's name's rank in natural order, equal for names that sort
    // as equals; most is set to the last rank. Of a table with its names'
    // order.
    std::vector<std::uint32_t> NameRanks(std::uint32_t& most) const;

    // The first record, in file order, of exactly this name.
    std::optional<std::size_t> FindFirst(std::string_view name) const;
    // The first record of each name that matches with letter case ignored,
    // in file order.
    std::vector<std::size_t> FindIgnoringCase(std::string_view name) const;

    // The records that meet the filter, in the sort's order (file order
    // without one), the counts of the values of each text column it holds
    // (or of the columns given, of any kind but the name) and the ranges.
    // Of a table that holds every column filtered, sorted or counted.
    using TColumnSet = std::bitset<TableColumnCount>;
    TTableListing List(const TTableFilter& filter, const std::optional<TTableSort>& sort,
                       const std::optional<TColumnSet>& counted = std::nullopt) const;
    // The memory it holds, in bytes.
    std::size_t Bytes() const;

private:
    // A column's value of each record, as the place of the value among the
    // column's values, in the fewest bits that hold every place: 1, 2, 4,
    // 8, 16 or 32, so that no place spans two words.
    class TPlaces {
    public:
        // Each of local's places, as global gives it, after the ones held.
        void AppendMapped(const std::vector<std::uint16_t>& local,
                          const std::vector<std::uint32_t>& global);
        std::uint32_t operator[](std::size_t record) const {
            const std::size_t bit = record << shift_;
            return static_cast<std::uint32_t>((words_[bit >> 6] >> (bit & 63)) & mask_);
        }
        std::size_t Bytes() const { return words_.capacity() * sizeof(std::uint64_t); }
        void Reserve(std::size_t records);
        // Each record's place p made to[p], which is never more than p.
        void Remap(const std::vector<std::uint32_t>& to);

    private:
        // Room for the places of so many records at the present width.
        void ReserveWords(std::size_t records);
        // Wide enough for places up to most, the places held copied once.
        void WidenTo(std::uint32_t most);

        unsigned shift_ = 0;  // the width is 1 << shift_ bits
        std::uint64_t mask_ = 1;
        std::size_t count_ = 0;
        std::size_t reserved_ = 0;  // records
        std::vector<std::uint64_t> words_;
    };

    struct TColumnValues {
        TLargeString Texts;                          // each value once, one after another
        TLargeVector<std::uint32_t> Starts{0};       // where each begins, and the end
        std::vector<std::optional<double>> Numbers;  // a number column's, of each value
        std::vector<std::uint32_t> Ranks;            // of each value, in the column's sort
        std::vector<std::uint32_t> InOrder;          // the values in the column's sort
        std::uint32_t FirstText = 0;                 // the first rank of a text no number
        std::uint32_t MostRank = 0;
        TPlaces Ids;  // of each record
        // Of a column whose values were mostly each its own: each was taken
        // as a value of its own, unlooked for, and one met again is joined
        // to its first as the column is ranked.
        bool MayRepeat = false;
    };
    // Where a rank of more than one value begins and ends in InOrder.
    struct TRankRun {
        std::size_t Begin;
        std::size_t End;
    };

    friend struct TTypeTableWork;
    friend class TTableListingWork;

    // Of these records alone, one after another in file order, as the
    // catalogue was in this state: every column and the names' order.
    TTypeTable(const TCatalogue& catalogue, const TCatalogueState& state, std::string_view records);
    // Each column ranked and the names ordered, once every record is read.
    void RankAll(const std::stop_token& stop);

    std::string_view NameOf(std::size_t record) const {
        const std::size_t begin = NameStart(record);
        const std::size_t end = record + 1 == records_ ? names_.size() : NameStart(record + 1);
        return std::string_view(names_).substr(begin, end - begin);
    }
    std::size_t NameStart(std::size_t record) const {
        return nameBlockStarts_[record / NamesABlock] + nameOffsets_[record];
    }
    // Each column's values ranked and ordered, once all are read; up to so
    // many values, alongside the others'.
    void RankColumn(std::size_t column, TNaturalOrderRoom& room);
    // Ranks from first on, given to count places in their order (placeAt
    // of each, the first of a rank where startsRank, which tells it from
    // the one before) and put in InOrder after the places there; each
    // rank's places sorted by their bytes where sortRanks, and its run
    // added to runs where it has more than one and values may repeat.
    // The ranks after.
    template <typename PlaceAt, typename StartsRank>
    std::uint32_t PutRanks(std::size_t column, std::size_t count, const PlaceAt& placeAt,
                           const StartsRank& startsRank, std::uint32_t first, bool sortRanks,
                           std::vector<TRankRun>& runs);
    // A ranked column's values met again, among those of the runs given,
    // joined to their first, and the places after each closed up.
    void JoinRepeats(std::size_t column, const std::vector<TRankRun>& runs);
    static constexpr std::size_t RankedAtOnceUpTo = std::size_t{1} << 16;
    // The records in the column's order, ascending or descending; file
    // order within a rank.
    std::vector<std::uint32_t> SortedRecords(const TTableSort& sort) const;
    // Where the records of a name's natural tie group begin in nameOrder_.
    std::size_t FirstPlaceNotBefore(std::string_view name) const;

    TCatalogue catalogue_;
    TCatalogueState state_;
    TParts parts_;
    std::size_t records_ = 0;
    std::array<TColumnValues, TableColumnCount> columns_;  // column 0, the name, held below
    TLargeString names_;                                   // every record's name, one after another
    // Where each name begins: its block's start, a block each NamesABlock
    // records, and its own place from there in two bytes, which hold the
    // names before it in the block however long (a name in UTF-8 is at
    // most three bytes a character of the record's).
    static constexpr std::size_t NamesABlock = 256;
    static_assert((NamesABlock - 1) * 3 * (layout::Name.Width - 1) <= 0xFFFF);
    std::vector<std::uint32_t> nameBlockStarts_;
    std::vector<std::uint16_t> nameOffsets_;
    std::vector<std::uint32_t> nameOrder_;  // the records in their names' natural order
    std::vector<bool> nameTies_;            // at each place: the name equals the one before
    std::array<std::optional<TNumberRange>, TableColumnCount> ranges_;
};

}  // namespace katalog
