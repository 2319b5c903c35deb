// What the table in memory lists: the records a filter lets through, in a
// column's order, with the counts of each text column's values; and the
// records of a name.
#include <algorithm>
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

TTableListing TTypeTable::List(const TTableFilter& filter, const std::optional<TTableSort>& sort,
                               const std::optional<TColumnSet>& counted) const {
    TTableListing listing;
    listing.Total = records_;
    listing.Ranges = ranges_;
    // Each filtered column's values, passing or not, once each; the
    // criteria's points across and down as filters of their columns.
    struct TActive {
        std::size_t Column;
        std::vector<std::uint8_t> Passes;
    };
    std::vector<TActive> active;
    const SearchCriteria& criteria = filter.Criteria;
    for (std::size_t column = 1; column < TableColumnCount; ++column) {
        const std::int32_t point = column == PropertyOf("XPoints")   ? criteria.XPointsFilter
                                   : column == PropertyOf("YPoints") ? criteria.YPointsFilter
                                                                     : 0;
        if (filter.Columns[column].Empty() && point == 0) {
            continue;
        }
        TActive& passes = active.emplace_back(TActive{column, {}});
        passes.Passes.resize(ValueCount(column));
        for (std::uint32_t place = 0; place < passes.Passes.size(); ++place) {
            const std::optional<double> number = ValueNumber(column, place);
            passes.Passes[place] =
                PassesColumn(filter.Columns[column], column, ValueText(column, place), number) &&
                (point == 0 || (number && *number == point));
        }
    }
    // The name: letters looked for in each record's.
    SearchCriteria letters = criteria;
    letters.XPointsFilter = letters.YPointsFilter = 0;
    const bool nameTested = !filter.Columns[0].Empty() || letters != SearchCriteria{};
    const auto nameFails = [&](std::size_t record) {
        const std::string_view name = NameOf(record);
        return !MeetsCriteria(letters, name, 0, 0) ||
               !PassesColumn(filter.Columns[0], 0, name, std::nullopt);
    };
    // The names' own order is read where it is kept, not copied.
    const bool byName = sort && sort->Column == 0 && !sort->Descending && parts_.NameOrder;
    const std::vector<std::uint32_t> sorted =
        sort && !byName ? SortedRecords(*sort) : std::vector<std::uint32_t>();
    const std::vector<std::uint32_t>& order = byName ? nameOrder_ : sorted;

    const std::size_t ranges = std::max<std::size_t>(1, std::min(Workers() * 4, records_ >> 14));
    const auto firstOf = [&](std::size_t range) { return records_ * range / ranges; };
    std::vector<TColumnCounts> columnCounts;
    std::vector<std::uint8_t> countedAt(TableColumnCount, 0xFF);  // a column's place in counts
    for (std::size_t column = 1; column < TableColumnCount; ++column) {
        const bool counts =
            counted ? counted->test(column) : Properties[column].Kind == TPropertyKind::Text;
        if (parts_.Holds(column) && counts) {
            countedAt[column] = static_cast<std::uint8_t>(columnCounts.size());
            columnCounts.emplace_back(column, ValueCount(column), ranges);
        }
    }
    // The records in file order, in ranges on all cores: which pass and,
    // unsorted, the passing records themselves; sorted, a second round over
    // ranges of the order takes the passing records in it. Each round reads
    // its records' places one after another. A record counts for a text
    // column where no filter fails it, or only that column's own.
    std::vector<std::vector<std::uint32_t>> parts(ranges);
    std::vector<std::uint8_t> passing(sort ? records_ : 0);
    ParallelFor(ranges, [&](std::size_t range) {
        std::vector<std::uint32_t>& part = parts[range];
        if (!sort) {
            part.reserve(firstOf(range + 1) - firstOf(range));  // pages only as they are written
        }
        for (std::size_t record = firstOf(range); record < firstOf(range + 1); ++record) {
            std::size_t failed = nameTested && nameFails(record) ? 1 : 0;
            std::size_t failedColumn = 0;
            for (std::size_t index = 0; index < active.size() && failed < 2; ++index) {
                const TActive& column = active[index];
                if (column.Passes[columns_[column.Column].Ids[record]] == 0) {
                    ++failed;
                    failedColumn = column.Column;
                }
            }
            if (failed == 0) {
                if (sort) {
                    passing[record] = 1;
                } else {
                    part.push_back(static_cast<std::uint32_t>(record));
                }
                for (TColumnCounts& column : columnCounts) {
                    column.Add(range, columns_[column.Column()].Ids[record]);
                }
            } else if (failed == 1 && countedAt[failedColumn] != 0xFF) {
                columnCounts[countedAt[failedColumn]].Add(range,
                                                          columns_[failedColumn].Ids[record]);
            }
        }
    });
    if (sort) {
        ParallelFor(ranges, [&](std::size_t range) {
            std::vector<std::uint32_t>& taken = parts[range];
            taken.reserve(firstOf(range + 1) - firstOf(range));
            for (std::size_t place = firstOf(range); place < firstOf(range + 1); ++place) {
                if (passing[order[place]] != 0) {
                    taken.push_back(order[place]);
                }
            }
        });
    }
    // Joined: each range's records copied to their place at once.
    std::vector<std::size_t> starts(ranges + 1, 0);
    for (std::size_t range = 0; range < ranges; ++range) {
        starts[range + 1] = starts[range] + parts[range].size();
    }
    listing.Records.resize(starts[ranges]);
    ParallelFor(ranges, [&](std::size_t range) {
        std::copy(parts[range].begin(), parts[range].end(),
                  listing.Records.begin() + static_cast<std::ptrdiff_t>(starts[range]));
        std::vector<std::uint32_t>().swap(parts[range]);
    });
    for (const TColumnCounts& column : columnCounts) {
        listing.Counts[column.Column()] = column.Total();
    }
    return listing;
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
