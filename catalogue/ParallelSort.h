// The parallel sort: a range per worker is sorted on its own, then the
// sorted ranges are merged pairwise until one is left, the last merges cut
// into pieces of equal output, one a worker.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "Parallel.h"

namespace katalog {

// Below this many items a range is not worth a worker.
inline constexpr std::size_t ParallelSortMinimumRange = 1 << 15;

namespace detail {

// How many of the first `taken` items of the merge of a and b come from a.
template <typename Iterator, typename Less>
std::size_t MergeSplit(Iterator a, std::size_t aSize, Iterator b, std::size_t bSize,
                       std::size_t taken, Less& less) {
    std::size_t low = taken > bSize ? taken - bSize : 0;
    std::size_t high = std::min(taken, aSize);
    while (low < high) {
        const std::size_t fromA = low + (high - low) / 2;
        const std::size_t fromB = taken - fromA;
        // a's item goes first on a tie, as std::merge has it.
        if (fromB > 0 && fromA < aSize && !less(b[fromB - 1], a[fromA])) {
            low = fromA + 1;
        } else {
            high = fromA;
        }
    }
    return low;
}

}  // namespace detail

// Sorts items by less, which must be a strict total order (the result is
// then the same as std::sort's, whatever the number of workers; tests give
// one). The merges go through space, which keeps its memory for the next
// sort. A failure of less leaves the items in some order.
template <typename T, typename Allocator, typename Less>
void ParallelSort(std::vector<T, Allocator>& items, Less less, std::vector<T, Allocator>& space,
                  std::size_t workers = Workers()) {
    const std::size_t count = items.size();
    const std::size_t parts = std::min(workers, count / ParallelSortMinimumRange);
    if (parts <= 1) {
        std::sort(items.begin(), items.end(), less);
        return;
    }
    std::vector<std::size_t> bounds;
    for (std::size_t part = 0; part <= parts; ++part) {
        bounds.push_back(count * part / parts);
    }
    ParallelFor(parts, [&](std::size_t part) {
        std::sort(items.begin() + bounds[part], items.begin() + bounds[part + 1], less);
    });
    std::vector<T, Allocator>& merged = space;
    merged.resize(count);
    while (bounds.size() > 2) {
        const std::size_t pairs = (bounds.size() - 1) / 2;
        const std::size_t pieces = std::max<std::size_t>(1, workers / pairs);
        ParallelFor(pairs * pieces, [&](std::size_t job) {
            const std::size_t index = 2 * (job / pieces);
            const std::size_t piece = job % pieces;
            const auto a = items.begin() + bounds[index];
            const auto b = items.begin() + bounds[index + 1];
            const std::size_t aSize = bounds[index + 1] - bounds[index];
            const std::size_t bSize = bounds[index + 2] - bounds[index + 1];
            const std::size_t total = aSize + bSize;
            const std::size_t first = total * piece / pieces;
            const std::size_t last = total * (piece + 1) / pieces;
            const std::size_t aFirst = detail::MergeSplit(a, aSize, b, bSize, first, less);
            const std::size_t aLast = detail::MergeSplit(a, aSize, b, bSize, last, less);
            std::merge(a + aFirst, a + aLast, b + (first - aFirst), b + (last - aLast),
                       merged.begin() + bounds[index] + first, less);
        });
        std::vector<std::size_t> next{0};
        for (std::size_t index = 2; index < bounds.size(); index += 2) {
            next.push_back(bounds[index]);
        }
        if (bounds.size() % 2 == 0) {  // an odd range out waits for the next round
            const std::size_t first = bounds[bounds.size() - 2];
            std::copy(items.begin() + first, items.end(), merged.begin() + first);
            next.push_back(count);
        }
        items.swap(merged);
        bounds.swap(next);
    }
}

template <typename T, typename Less>
void ParallelSort(std::vector<T>& items, Less less, std::size_t workers = Workers()) {
    std::vector<T> space;
    ParallelSort(items, less, space, workers);
}

}  // namespace katalog
