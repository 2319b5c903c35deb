// What the table in memory lists: the records a filter lets through, in a
// column's order, with the counts of each text column's values; and the
// records of a name.
#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <stdexcept>

#include "Letters.h"
#include "NaturalOrder.h"
#include "Parallel.h"
#include "TypeTable.h"

namespace katalog {
namespace {

// The items 0 to count - 1 in the order of their ranks, below ranks, and
// in their own order within a rank: a counting sort.
template <typename TRankOf>
std::vector<std::uint32_t> OrderByRank(std::size_t count, std::size_t ranks,
                                       const TRankOf& rankOf) {
    std::vector<std::uint32_t> starts(ranks + 1, 0);
    for (std::size_t item = 0; item < count; ++item) {
        ++starts[rankOf(item) + 1];
    }
    for (std::size_t rank = 1; rank < starts.size(); ++rank) {
        starts[rank] += starts[rank - 1];
    }
    std::vector<std::uint32_t> order(count);
    for (std::size_t item = 0; item < count; ++item) {
        order[starts[rankOf(item)]++] = static_cast<std::uint32_t>(item);
    }
    return order;
}

// Up to this many values a column is counted in arrays of each range's
// own, summed after; beyond, where each range's array would cost more than
// its records, in one array of atomic counts that every range adds to.
constexpr std::size_t CountedApartUpTo = 4096;

// A text column's counts, as the listing's ranges make them.
class TColumnCounts {
public:
    TColumnCounts(std::size_t column, std::size_t values, std::size_t ranges)
        : column_(column), values_(values), apart_(values <= CountedApartUpTo) {
        if (apart_) {
            parts_.assign(ranges, std::vector<std::uint32_t>(values, 0));
        } else {
            shared_ = std::make_unique<std::atomic<std::uint32_t>[]>(values);
        }
    }
    std::size_t Column() const { return column_; }
    void Add(std::size_t range, std::uint32_t place) {
        if (apart_) {
            ++parts_[range][place];
        } else {
            shared_[place].fetch_add(1, std::memory_order_relaxed);
        }
    }
    std::vector<std::uint32_t> Total() const {
        std::vector<std::uint32_t> total(values_, 0);
        for (std::size_t place = 0; place < values_; ++place) {
            if (apart_) {
                for (const std::vector<std::uint32_t>& part : parts_) {
                    total[place] += part[place];
                }
            } else {
                total[place] = shared_[place].load(std::memory_order_relaxed);
            }
        }
        return total;
    }

private:
    std::size_t column_;
    std::size_t values_;
    bool apart_;
    std::vector<std::vector<std::uint32_t>> parts_;
    std::unique_ptr<std::atomic<std::uint32_t>[]> shared_;
};

}  // namespace

std::vector<std::uint32_t> TTypeTable::SortedRecords(const TTableSort& sort) const {
    if (sort.Column == 0) {
        if (!parts_.NameOrder) {
            throw std::logic_error("the table was read without its names' order");
        }
        // The names' order, made once: descending, the groups of equal
        // names turn round, each keeping file order.
        if (!sort.Descending) {
            return nameOrder_;
        }
        std::vector<std::uint32_t> sorted;
        sorted.reserve(records_);
        for (std::size_t end = records_; end > 0;) {
            std::size_t begin = end - 1;
            while (begin > 0 && nameTies_[begin]) {
                --begin;
            }
            sorted.insert(sorted.end(), nameOrder_.begin() + static_cast<std::ptrdiff_t>(begin),
                          nameOrder_.begin() + static_cast<std::ptrdiff_t>(end));
            end = begin;
        }
        return sorted;
    }
    // A counting sort by rank: file order within a rank, either way;
    // descending, the numbers turn round and so do the texts, which stay
    // after every number.
    const TColumnValues& values = columns_[sort.Column];
    const std::uint32_t most = values.MostRank;
    const std::uint32_t texts = values.FirstText;
    const auto rankOf = [&](std::size_t record) { return values.Ranks[values.Ids[record]]; };
    const auto placeOf = [&](std::uint32_t rank) {
        if (!sort.Descending) {
            return rank;
        }
        return rank < texts ? texts - 1 - rank : texts + most - rank;
    };
    return OrderByRank(records_, static_cast<std::size_t>(most) + 1,
                       [&](std::size_t record) { return placeOf(rankOf(record)); });
}

// One listing of the table: the records in file order, in ranges on all
// cores, which pass and, unsorted, the passing records themselves; sorted,
// a second round over ranges of the order takes the passing records in it.
// Each round reads its records' places one after another. A record counts
// for a text column where no filter fails it, or only that column's own.
class TTableListingWork {
public:
    TTableListingWork(const TTypeTable& table, const TTableFilter& filter,
                      const std::optional<TTableSort>& sort,
                      const std::optional<TTypeTable::TColumnSet>& counted)
        : table_(table),
          filter_(filter),
          sorted_(sort.has_value()),
          ranges_(std::max<std::size_t>(1, std::min(Workers() * 4, table.records_ >> 14))) {
        MakeFilters();
        MakeCounts(counted);
        // The names' own order is read where it is kept, not copied.
        const bool byName =
            sort && sort->Column == 0 && !sort->Descending && table.parts_.NameOrder;
        if (sort && !byName) {
            sortedRecords_ = table.SortedRecords(*sort);
        }
        order_ = byName ? &table.nameOrder_ : &sortedRecords_;
    }

    TTableListing List() {
        TTableListing listing;
        listing.Total = table_.records_;
        listing.Ranges = table_.ranges_;
        parts_.resize(ranges_);
        passing_.assign(sorted_ ? table_.records_ : 0, 0);
        ParallelFor(ranges_, [this](std::size_t range) { PassInFileOrder(range); });
        if (sorted_) {
            ParallelFor(ranges_, [this](std::size_t range) { TakeInOrder(range); });
        }
        // Joined: each range's records copied to their place at once.
        std::vector<std::size_t> starts(ranges_ + 1, 0);
        for (std::size_t range = 0; range < ranges_; ++range) {
            starts[range + 1] = starts[range] + parts_[range].size();
        }
        listing.Records.resize(starts[ranges_]);
        ParallelFor(ranges_, [&](std::size_t range) {
            std::copy(parts_[range].begin(), parts_[range].end(),
                      listing.Records.begin() + static_cast<std::ptrdiff_t>(starts[range]));
            std::vector<std::uint32_t>().swap(parts_[range]);
        });
        for (const TColumnCounts& column : counts_) {
            listing.Counts[column.Column()] = column.Total();
        }
        return listing;
    }

private:
    struct TActive {
        std::size_t Column;
        std::vector<std::uint8_t> Passes;  // of each value
    };

    // Each filtered column's values, passing or not, once each; the
    // criteria's points across and down as filters of their columns; the
    // name's letters looked for in each record's.
    void MakeFilters() {
        const SearchCriteria& criteria = filter_.Criteria;
        for (std::size_t column = 1; column < TableColumnCount; ++column) {
            const std::int32_t point = column == PropertyOf("XPoints")   ? criteria.XPointsFilter
                                       : column == PropertyOf("YPoints") ? criteria.YPointsFilter
                                                                         : 0;
            if (filter_.Columns[column].Empty() && point == 0) {
                continue;
            }
            TActive& active = active_.emplace_back(TActive{column, {}});
            active.Passes.resize(table_.ValueCount(column));
            for (std::uint32_t place = 0; place < active.Passes.size(); ++place) {
                const std::optional<double> number = table_.ValueNumber(column, place);
                active.Passes[place] = PassesColumn(filter_.Columns[column], column,
                                                    table_.ValueText(column, place), number) &&
                                       (point == 0 || (number && *number == point));
            }
        }
        letters_ = criteria;
        letters_.XPointsFilter = letters_.YPointsFilter = 0;
        nameTested_ = !filter_.Columns[0].Empty() || letters_ != SearchCriteria{};
    }

    void MakeCounts(const std::optional<TTypeTable::TColumnSet>& counted) {
        for (std::size_t column = 1; column < TableColumnCount; ++column) {
            const bool counts =
                counted ? counted->test(column) : Properties[column].Kind == TPropertyKind::Text;
            if (table_.parts_.Holds(column) && counts) {
                countedAt_[column] = static_cast<std::uint8_t>(counts_.size());
                counts_.emplace_back(column, table_.ValueCount(column), ranges_);
            }
        }
    }

    std::size_t FirstOf(std::size_t range) const { return table_.records_ * range / ranges_; }

    bool NameFails(std::size_t record) const {
        const std::string_view name = table_.NameOf(record);
        return !MeetsCriteria(letters_, name, 0, 0) ||
               !PassesColumn(filter_.Columns[0], 0, name, std::nullopt);
    }

    void PassInFileOrder(std::size_t range) {
        std::vector<std::uint32_t>& part = parts_[range];
        if (!sorted_) {
            part.reserve(FirstOf(range + 1) - FirstOf(range));  // pages only as they are written
        }
        if (active_.empty() && !nameTested_) {
            PassAll(range);
            return;
        }
        for (std::size_t record = FirstOf(range); record < FirstOf(range + 1); ++record) {
            std::size_t failed = nameTested_ && NameFails(record) ? 1 : 0;
            std::size_t failedColumn = 0;
            for (std::size_t index = 0; index < active_.size() && failed < 2; ++index) {
                const TActive& column = active_[index];
                if (column.Passes[table_.columns_[column.Column].Ids[record]] == 0) {
                    ++failed;
                    failedColumn = column.Column;
                }
            }
            if (failed == 0) {
                if (sorted_) {
                    passing_[record] = 1;
                } else {
                    part.push_back(static_cast<std::uint32_t>(record));
                }
                for (TColumnCounts& column : counts_) {
                    column.Add(range, table_.columns_[column.Column()].Ids[record]);
                }
            } else if (failed == 1 && countedAt_[failedColumn] != NotCounted) {
                counts_[countedAt_[failedColumn]].Add(range,
                                                      table_.columns_[failedColumn].Ids[record]);
            }
        }
    }

    // Nothing filters: every record passes, and each column is counted
    // on its own, its places read one after another.
    void PassAll(std::size_t range) {
        const std::size_t first = FirstOf(range);
        const std::size_t end = FirstOf(range + 1);
        if (sorted_) {
            std::fill(passing_.begin() + static_cast<std::ptrdiff_t>(first),
                      passing_.begin() + static_cast<std::ptrdiff_t>(end), 1);
        } else {
            for (std::size_t record = first; record < end; ++record) {
                parts_[range].push_back(static_cast<std::uint32_t>(record));
            }
        }
        for (TColumnCounts& column : counts_) {
            const auto& places = table_.columns_[column.Column()].Ids;
            for (std::size_t record = first; record < end; ++record) {
                column.Add(range, places[record]);
            }
        }
    }

    void TakeInOrder(std::size_t range) {
        std::vector<std::uint32_t>& taken = parts_[range];
        taken.reserve(FirstOf(range + 1) - FirstOf(range));
        const std::vector<std::uint32_t>& order = *order_;
        for (std::size_t place = FirstOf(range); place < FirstOf(range + 1); ++place) {
            if (passing_[order[place]] != 0) {
                taken.push_back(order[place]);
            }
        }
    }

    static constexpr std::uint8_t NotCounted = 0xFF;

    const TTypeTable& table_;
    const TTableFilter& filter_;
    bool sorted_;
    std::size_t ranges_;
    std::vector<TActive> active_;
    SearchCriteria letters_;
    bool nameTested_ = false;
    std::vector<TColumnCounts> counts_;
    std::array<std::uint8_t, TableColumnCount> countedAt_ = MadeNotCounted();
    std::vector<std::uint32_t> sortedRecords_;
    const std::vector<std::uint32_t>* order_ = nullptr;
    std::vector<std::vector<std::uint32_t>> parts_;
    std::vector<std::uint8_t> passing_;

    static std::array<std::uint8_t, TableColumnCount> MadeNotCounted() {
        std::array<std::uint8_t, TableColumnCount> none;
        none.fill(NotCounted);
        return none;
    }
};

TTableListing TTypeTable::List(const TTableFilter& filter, const std::optional<TTableSort>& sort,
                               const std::optional<TColumnSet>& counted) const {
    return TTableListingWork(*this, filter, sort, counted).List();
}

std::vector<TValueCount> TTypeTable::ValueCounts(std::size_t column) const {
    if (column != 0) {
        TTableListing listing;
        listing.Counts[column].assign(ValueCount(column), 0);
        for (std::size_t record = 0; record < records_; ++record) {
            ++listing.Counts[column][PlaceOf(record, column)];
        }
        return CountedValues(listing, column);
    }
    if (!parts_.NameOrder) {
        throw std::logic_error("the table was read without its names' order");
    }
    // Each group of names that sort as equals, its names each once in the
    // order of their bytes.
    std::vector<TValueCount> counted;
    for (std::size_t place = 0; place < records_;) {
        const std::size_t first = counted.size();
        do {
            const std::string_view name = NameOf(nameOrder_[place]);
            const auto known =
                std::find_if(counted.begin() + static_cast<std::ptrdiff_t>(first), counted.end(),
                             [&](const TValueCount& value) { return value.Value == name; });
            if (known == counted.end()) {
                counted.push_back({std::string(name), 1});
            } else {
                ++known->Count;
            }
            ++place;
        } while (place < records_ && nameTies_[place]);
        std::sort(counted.begin() + static_cast<std::ptrdiff_t>(first), counted.end(),
                  [](const TValueCount& left, const TValueCount& right) {
                      return left.Value < right.Value;
                  });
    }
    return counted;
}

std::vector<std::uint32_t> TTypeTable::NameRanks(std::uint32_t& most) const {
    std::vector<std::uint32_t> ranks(records_, 0);
    std::uint32_t rank = 0;
    for (std::size_t place = 0; place < records_; ++place) {
        if (place > 0 && !nameTies_[place]) {
            ++rank;
        }
        ranks[nameOrder_[place]] = rank;
    }
    most = rank;
    return ranks;
}

std::size_t TTypeTable::FirstPlaceNotBefore(std::string_view name) const {
    const auto place = std::partition_point(
        nameOrder_.begin(), nameOrder_.end(),
        [&](std::uint32_t record) { return CompareNaturally(NameOf(record), name) < 0; });
    return static_cast<std::size_t>(place - nameOrder_.begin());
}

std::optional<std::size_t> TTypeTable::FindFirst(std::string_view name) const {
    if (!parts_.NameOrder) {
        for (std::size_t record = 0; record < records_; ++record) {
            if (NameOf(record) == name) {
                return record;
            }
        }
        return std::nullopt;
    }
    // Among the names that sort as equal to it, in file order.
    for (std::size_t place = FirstPlaceNotBefore(name);
         place < records_ && CompareNaturally(NameOf(nameOrder_[place]), name) == 0; ++place) {
        if (NameOf(nameOrder_[place]) == name) {
            return nameOrder_[place];
        }
    }
    return std::nullopt;
}

std::vector<std::size_t> TTypeTable::FindIgnoringCase(std::string_view name) const {
    const std::string folded = FoldedCase(name);
    std::vector<std::size_t> found;
    const auto take = [&](std::size_t record) {
        const std::string_view candidate = NameOf(record);
        if (FoldedCase(candidate) == folded &&
            std::none_of(found.begin(), found.end(),
                         [&](std::size_t known) { return NameOf(known) == candidate; })) {
            found.push_back(record);
        }
    };
    if (!parts_.NameOrder) {
        for (std::size_t record = 0; record < records_; ++record) {
            take(record);
        }
        return found;
    }
    // Names equal but for letter case sort as equals.
    for (std::size_t place = FirstPlaceNotBefore(name);
         place < records_ && CompareNaturally(NameOf(nameOrder_[place]), name) == 0; ++place) {
        take(nameOrder_[place]);
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace katalog
