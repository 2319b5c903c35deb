// Sorting on all cores: the one place that splits work across threads and
// joins it. A range per worker is sorted on its own thread, then the sorted
// ranges are merged pairwise, each pair on a thread, until one is left.
#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

#include "Platform.h"

namespace katalog {

// Below this many items a range is not worth a thread.
inline constexpr std::size_t ParallelSortMinimumRange = 1 << 15;

inline std::size_t ParallelSortWorkers() { return platform::Cores(); }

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
// then the same as std::sort's, whatever the number of workers). The merges
// go through space, which keeps its memory for the next sort.
template <typename T, typename Allocator, typename Less>
void ParallelSort(std::vector<T, Allocator>& items, Less less, std::vector<T, Allocator>& space,
                  std::size_t workers = ParallelSortWorkers()) {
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
    {
        std::vector<std::jthread> sorters;
        for (std::size_t part = 0; part < parts; ++part) {
            sorters.emplace_back([&items, &less, first = bounds[part], last = bounds[part + 1]] {
                std::sort(items.begin() + first, items.begin() + last, less);
            });
        }
    }
    std::vector<T, Allocator>& merged = space;
    merged.resize(count);
    while (bounds.size() > 2) {
        std::vector<std::size_t> next{0};
        {
            std::vector<std::jthread> mergers;
            std::size_t index = 0;
            const std::size_t pairs = (bounds.size() - 1) / 2;
            // The last rounds have fewer pairs than workers: each pair's
            // merge is cut into pieces of equal output, one a worker.
            const std::size_t pieces =
                std::max<std::size_t>(1, workers / std::max<std::size_t>(1, pairs));
            for (; index + 2 < bounds.size(); index += 2) {
                const auto a = items.begin() + bounds[index];
                const auto b = items.begin() + bounds[index + 1];
                const std::size_t aSize = bounds[index + 1] - bounds[index];
                const std::size_t bSize = bounds[index + 2] - bounds[index + 1];
                const std::size_t total = aSize + bSize;
                for (std::size_t piece = 0; piece < pieces; ++piece) {
                    mergers.emplace_back([&merged, &less, a, b, aSize, bSize, total, piece, pieces,
                                          out = bounds[index]] {
                        const std::size_t first = total * piece / pieces;
                        const std::size_t last = total * (piece + 1) / pieces;
                        const std::size_t aFirst =
                            detail::MergeSplit(a, aSize, b, bSize, first, less);
                        const std::size_t aLast =
                            detail::MergeSplit(a, aSize, b, bSize, last, less);
                        std::merge(a + aFirst, a + aLast, b + (first - aFirst), b + (last - aLast),
                                   merged.begin() + out + first, less);
                    });
                }
                next.push_back(bounds[index + 2]);
            }
            if (index + 1 < bounds.size()) {  // an odd range out waits for the next round
                std::copy(items.begin() + bounds[index], items.begin() + bounds[index + 1],
                          merged.begin() + bounds[index]);
                next.push_back(bounds[index + 1]);
            }
        }
        items.swap(merged);
        bounds.swap(next);
    }
}

template <typename T, typename Less>
void ParallelSort(std::vector<T>& items, Less less, std::size_t workers = ParallelSortWorkers()) {
    std::vector<T> space;
    ParallelSort(items, less, space, workers);
}

}  // namespace katalog
