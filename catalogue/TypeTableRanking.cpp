// A column of the table in memory ranked once every block is read: its
// values' numbers and range, and their order, numbers numerically before
// the texts that are none in natural order.
#include <algorithm>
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
    for (std::size_t index = 0; index < numbered.size(); ++index) {
        if (index == 0 ||
            *values.Numbers[numbered[index]] != *values.Numbers[numbered[index - 1]]) {
            ++ranks;
        }
        values.Ranks[numbered[index]] = ranks - 1;
        values.InOrder.push_back(numbered[index]);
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
        ++ranks;
        index = end;
    }
    values.MostRank = ranks == 0 ? 0 : ranks - 1;
}

}  // namespace katalog
