// A column of the table in memory ranked once every block is read: its
// values' numbers and range, and their order, numbers numerically before
// the texts that are none in natural order.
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
    std::uint32_t ranks = 0;  // how many so far
    std::vector<TRankRun> runs;
    const auto ended = [&](std::size_t first) {
        if (values.InOrder.size() - first > 1) {
            runs.push_back({first, values.InOrder.size()});
        }
        ++ranks;
    };
    for (std::size_t index = 0; index < numbered.size();) {
        // Equal numbers, sorted by their bytes.
        const std::size_t first = values.InOrder.size();
        const double number = *values.Numbers[numbered[index]];
        do {
            values.Ranks[numbered[index]] = ranks;
            values.InOrder.push_back(numbered[index]);
            ++index;
        } while (index < numbered.size() && *values.Numbers[numbered[index]] == number);
        ended(first);
    }
    values.FirstText = ranks;
    for (std::size_t index = 0; index < order.Order.size();) {
        // A group of equals, in the order of their bytes.
        std::size_t end = index + 1;
        while (end < order.Order.size() && order.Ties[end]) {
            ++end;
        }
        const std::size_t first = values.InOrder.size();
        for (std::size_t at = index; at < end; ++at) {
            values.Ranks[texts[order.Order[at]]] = ranks;
            values.InOrder.push_back(texts[order.Order[at]]);
        }
        std::sort(values.InOrder.begin() + static_cast<std::ptrdiff_t>(first), values.InOrder.end(),
                  [&](std::uint32_t left, std::uint32_t right) {
                      return ValueText(column, left) < ValueText(column, right);
                  });
        ended(first);
        index = end;
    }
    values.MostRank = ranks == 0 ? 0 : ranks - 1;
    if (values.MayRepeat) {
        JoinRepeats(column, runs);
    }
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
