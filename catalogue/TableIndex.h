// The table of types held in memory: for each record, each column's value
// as a number into the column's values, and its name; made by one scan of
// the catalogue. A listing is then a plain loop over the records, with no
// read of the file: each value passes a filter or not once, and a sort is
// by each value's rank, so that ties stay in file order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Catalogue.h"
#include "LargeAllocator.h"
#include "Record.h"
#include "TypeTable.h"

namespace katalog {

// A column's values in the table's sort: each value's number (a number
// column's, none for a text that is no number) and its rank, equal for
// values that sort as equals; numbers numerically before every text, texts
// in natural order.
struct TValueRanks {
    std::vector<std::optional<double>> Numbers;
    std::vector<std::uint32_t> Ranks;
    std::uint32_t FirstText = 0;  // the first rank of a text that is no number
    std::uint32_t Most = 0;       // the last rank
};
TValueRanks RankValues(const std::vector<std::string_view>& values, std::size_t column);

// The names 0 to count - 1 in natural order, file order among names that
// sort as equals, and at each place whether its name sorts as equal to the
// one before; nameOf(i) is name i, asked from any thread.
struct TNameOrder {
    std::vector<std::uint32_t> Order;
    std::vector<bool> Ties;
};
TNameOrder OrderNames(std::size_t count,
                      const std::function<std::string_view(std::size_t)>& nameOf);
// Each name's rank in that order, equal for names that sort as equals;
// most is set to the last rank.
std::vector<std::uint32_t> RankNames(std::size_t count,
                                     const std::function<std::string_view(std::size_t)>& nameOf,
                                     std::uint32_t& most);

class TTableIndex {
public:
    // Reads the catalogue, as it is now, in one scan.
    explicit TTableIndex(const TCatalogue& catalogue);

    std::size_t Records() const { return records_; }
    // As ListTable lists: the records that pass the filter, in the sort's
    // order, the counts of each text column's values and the ranges.
    TTableListing List(const TTableFilter& filter, const std::optional<TTableSort>& sort) const;
    // The memory it holds, in bytes.
    std::size_t Bytes() const;

private:
    // A column's value of each record, as the place of the value among the
    // column's values, in the fewest bits that hold every place: 1, 2, 4,
    // 8, 16 or 32, so that no place spans two words.
    class TValueIds {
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

    private:
        // Room for the places of so many records at the present width.
        void ReserveWords(std::size_t records);
        // Wide enough for places up to most, the places held copied once.
        void Widen(std::uint32_t most);

        unsigned shift_ = 0;  // the width is 1 << shift_ bits
        std::uint64_t mask_ = 1;
        std::size_t count_ = 0;
        std::size_t reserved_ = 0;  // records
        std::vector<std::uint64_t> words_;
    };

    struct TColumnValues {
        std::vector<std::string> Values;             // each once, the sheet's text without its unit
        std::vector<std::optional<double>> Numbers;  // a number column's, of each value
        std::vector<std::uint32_t> Ranks;            // of each value, in the column's sort
        std::uint32_t FirstText = 0;                 // the first rank of a text no number
        std::uint32_t MostRank = 0;
        TValueIds Ids;  // of each record
    };

    friend struct TTableIndexWork;

    std::string_view NameOf(std::size_t record) const {
        const std::size_t begin = NameStart(record);
        const std::size_t end = record + 1 == records_ ? names_.size() : NameStart(record + 1);
        return std::string_view(names_).substr(begin, end - begin);
    }
    std::size_t NameStart(std::size_t record) const {
        return nameBlockStarts_[record / NamesABlock] + nameOffsets_[record];
    }
    // The records in the column's order, ascending or descending; file
    // order within a rank.
    std::vector<std::uint32_t> SortedRecords(const TTableSort& sort) const;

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
