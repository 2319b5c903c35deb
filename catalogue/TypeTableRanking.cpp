// The table in memory ranked once every block is read: the names ordered,
// and each column's values' numbers and range, and their order, numbers
// numerically before the texts that are none in natural order.
#include <algorithm>
#include <cstring>
#include <numeric>
#include <optional>
#include <vector>

#include "NaturalOrder.h"
#include "Parallel.h"
#include "ParallelSort.h"
#include "TypeTable.h"

namespace katalog {

namespace {

void Extend(std::optional<TNumberRange>& range, double number) {
    if (!range) {
        range = TNumberRange{number, number};
        return;
    }
    range->Least = std::min(range->Least, number);
    range->Most = std::max(range->Most, number);
}

}  // namespace

void TTypeTable::RankAll(const std::stop_token& stop) {
    const auto stopped = [&stop] {
        if (stop.stop_requested()) {
            throw TTableReadStopped();
        }
    };
    stopped();
    // The names ordered, and the columns of few values ranked, at once:
    // each its own. The names are task 0, which the calling thread runs:
    // their sort's own tasks are then taken up by the other threads as they
    // finish the columns, where on another thread the calling one would
    // wait for it, idle, and leave the sort to fewer threads. A column of
    // many values is ranked after, one at a time, each on all cores: their
    // sorts' keys at once would take as much memory again as the table.
    std::vector<std::size_t> few;
    std::vector<std::size_t> many;
    for (std::size_t column = 1; column < TableColumnCount; ++column) {
        if (parts_.Holds(column)) {
            (ValueCount(column) <= RankedAtOnceUpTo ? few : many).push_back(column);
        }
    }
    const std::size_t names = parts_.NameOrder ? 1 : 0;
    ParallelFor(names + few.size(), [&](std::size_t task) {
        if (task >= names) {
            TNaturalOrderRoom room;
            RankColumn(few[task - names], room);
            return;
        }
        // The records in their names' order, file order among equal names,
        // and where a name equals the one before: made once.
        TNaturalOrder order =
            OrderNaturally(records_, [this](std::size_t record) { return NameOf(record); });
        nameOrder_ = std::move(order.Order);
        nameTies_ = std::move(order.Ties);
    });
    // One room for each column's sort in turn.
    TNaturalOrderRoom room;
    for (const std::size_t column : many) {
        stopped();
        RankColumn(column, room);
    }
}

void TTypeTable::RankColumn(std::size_t column, TNaturalOrderRoom& room) {
    TColumnValues& values = columns_[column];
    const std::size_t count = ValueCount(column);
    const bool numbers = Properties[column].Kind == TPropertyKind::Number;
    values.Numbers.assign(numbers ? count : 0, std::nullopt);
    if (numbers) {
        ParallelForRanges(count, 4096, [&](std::size_t first, std::size_t last) {
            for (std::size_t place = first; place < last; ++place) {
                values.Numbers[place] =
                    DecimalOf(ValueText(column, static_cast<std::uint32_t>(place)));
            }
        });
    }
    std::vector<std::uint32_t> numbered;
    std::vector<std::uint32_t> texts;
    for (std::uint32_t place = 0; place < count; ++place) {
        if (numbers && values.Numbers[place]) {
            Extend(ranges_[column], *values.Numbers[place]);
            numbered.push_back(place);
        } else {
            texts.push_back(place);
        }
    }
    // Numbers numerically, then the texts that are none in natural order;
    // equals in the order of their bytes (each text is one value's).
    ParallelSort(numbered, [&](std::uint32_t left, std::uint32_t right) {
        const double a = *values.Numbers[left];
        const double b = *values.Numbers[right];
        return a != b ? a < b : ValueText(column, left) < ValueText(column, right);
    });
    const TNaturalOrder order = OrderNaturally(
        texts.size(), [&](std::size_t item) { return ValueText(column, texts[item]); }, room);
    values.Ranks.assign(count, 0);
    values.InOrder.clear();
    values.InOrder.reserve(count);
    std::vector<TRankRun> runs;
    // Equal numbers, sorted by their bytes already; then each group of
    // texts equal in natural order, sorted by their bytes.
    std::uint32_t ranks = PutRanks(
        column, numbered.size(), [&](std::size_t at) { return numbered[at]; },
        [&](std::size_t at) {
            return *values.Numbers[numbered[at]] != *values.Numbers[numbered[at - 1]];
        },
        0, false, runs);
    values.FirstText = ranks;
    ranks = PutRanks(
        column, order.Order.size(), [&](std::size_t at) { return texts[order.Order[at]]; },
        [&](std::size_t at) { return !order.Ties[at]; }, ranks, true, runs);
    values.MostRank = ranks == 0 ? 0 : ranks - 1;
    if (values.MayRepeat) {
        JoinRepeats(column, runs);
    }
}

template <typename PlaceAt, typename StartsRank>
std::uint32_t TTypeTable::PutRanks(std::size_t column, std::size_t count, const PlaceAt& placeAt,
                                   const StartsRank& startsRank, std::uint32_t first,
                                   bool sortRanks, std::vector<TRankRun>& runs) {
    // In ranges a worker: each range's ranks begun counted, then each
    // place given its rank and put in order, then each rank begun in the
    // range, to its end wherever that is, sorted and noted.
    TColumnValues& values = columns_[column];
    const std::size_t offset = values.InOrder.size();
    values.InOrder.resize(offset + count);
    const std::size_t ranges = count < (std::size_t{1} << 16) ? 1 : Workers();
    const auto bound = [&](std::size_t range) { return count * range / ranges; };
    const auto begins = [&](std::size_t at) { return at == 0 || startsRank(at); };
    std::vector<std::uint32_t> before(ranges + 1, 0);  // ranks begun before each range
    ParallelFor(ranges, [&](std::size_t range) {
        std::uint32_t begun = 0;
        for (std::size_t at = bound(range); at < bound(range + 1); ++at) {
            begun += begins(at) ? 1 : 0;
        }
        before[range + 1] = begun;
    });
    for (std::size_t range = 0; range < ranges; ++range) {
        before[range + 1] += before[range];
    }
    std::vector<std::vector<TRankRun>> rangeRuns(ranges);
    ParallelFor(ranges, [&](std::size_t range) {
        std::uint32_t rank = first + before[range];  // one past the last begun
        for (std::size_t at = bound(range); at < bound(range + 1); ++at) {
            rank += begins(at) ? 1 : 0;
            const std::uint32_t place = placeAt(at);
            values.Ranks[place] = rank - 1;
            values.InOrder[offset + at] = place;
        }
    });
    ParallelFor(ranges, [&](std::size_t range) {
        for (std::size_t at = bound(range); at < bound(range + 1); ++at) {
            if (!begins(at)) {
                continue;
            }
            std::size_t end = at + 1;
            while (end < count && !begins(end)) {
                ++end;
            }
            if (end - at < 2) {
                continue;
            }
            const auto from = values.InOrder.begin() + static_cast<std::ptrdiff_t>(offset);
            if (sortRanks) {
                std::sort(from + static_cast<std::ptrdiff_t>(at),
                          from + static_cast<std::ptrdiff_t>(end),
                          [&](std::uint32_t left, std::uint32_t right) {
                              return ValueText(column, left) < ValueText(column, right);
                          });
            }
            if (values.MayRepeat) {
                rangeRuns[range].push_back({offset + at, offset + end});
            }
        }
    });
    for (const std::vector<TRankRun>& some : rangeRuns) {
        runs.insert(runs.end(), some.begin(), some.end());
    }
    return first + before[ranges];
}

void TTypeTable::JoinRepeats(std::size_t column, const std::vector<TRankRun>& runs) {
    TColumnValues& values = columns_[column];
    values.MayRepeat = false;
    // A text met again is in a run of its rank's, next to its first, as
    // the run is sorted by the bytes: each place's text's first place, the
    // least of those alike, where any is.
    std::vector<std::uint32_t> first;
    for (const TRankRun& run : runs) {
        for (std::size_t begin = run.Begin; begin < run.End;) {
            const std::string_view text = ValueText(column, values.InOrder[begin]);
            std::size_t end = begin + 1;
            std::uint32_t least = values.InOrder[begin];
            for (; end < run.End && ValueText(column, values.InOrder[end]) == text; ++end) {
                least = std::min(least, values.InOrder[end]);
            }
            if (end - begin > 1) {
                if (first.empty()) {
                    first.resize(ValueCount(column));
                    std::iota(first.begin(), first.end(), 0);
                }
                for (std::size_t at = begin; at < end; ++at) {
                    first[values.InOrder[at]] = least;
                }
            }
            begin = end;
        }
    }
    if (first.empty()) {
        return;  // each value is its own
    }
    // The first places kept, closed up in their order, each text's bytes
    // moved down where it is, and a repeat made its first's place.
    const std::size_t count = ValueCount(column);
    std::vector<std::uint32_t> moved(count);
    std::uint32_t kept = 0;
    std::uint32_t begin = 0;  // where the place's text began before
    for (std::uint32_t place = 0; place < count; ++place) {
        const std::uint32_t end = values.Starts[place + 1];
        if (first[place] != place) {
            moved[place] = moved[first[place]];
        } else {
            const std::uint32_t to = values.Starts[kept];
            std::memmove(values.Texts.data() + to, values.Texts.data() + begin, end - begin);
            values.Starts[kept + 1] = to + (end - begin);
            if (!values.Numbers.empty()) {
                values.Numbers[kept] = values.Numbers[place];
            }
            values.Ranks[kept] = values.Ranks[place];
            moved[place] = kept++;
        }
        begin = end;
    }
    values.Starts.resize(std::size_t{kept} + 1);
    values.Texts.resize(values.Starts.back());
    values.Numbers.resize(values.Numbers.empty() ? 0 : kept);
    values.Ranks.resize(kept);
    std::size_t at = 0;
    for (const std::uint32_t place : values.InOrder) {
        if (first[place] == place) {
            values.InOrder[at++] = moved[place];
        }
    }
    values.InOrder.resize(at);
    values.Ids.Remap(moved);
    if (values.Texts.capacity() > 2 * values.Texts.size() + 4096) {
        values.Texts.shrink_to_fit();
        values.Starts.shrink_to_fit();
    }
}

}  // namespace katalog
