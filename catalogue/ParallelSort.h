// The parallel sort, in place: the items are split at sampled medians into
// a range per worker, every range of one round split at once, the items of
// each range below those of the next; then each range is sorted on its own.
// It needs no memory beside the items, where a merge sort needs as much
// again: at a million names, 24 MB at the peak of a large listing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "Parallel.h"

namespace katalog {

// Below this many items a range is not worth a worker.
inline constexpr std::size_t ParallelSortMinimumRange = 1 << 15;

namespace detail {

// Puts the items of [first, last) below the median of a sample of them
// before the others; where the others begin. The sample's items are evenly
// spaced, so that a range sorted already, or sorted backwards, splits in
// halves too.
template <typename Iterator, typename Less>
Iterator PartitionAtSampledMedian(Iterator first, Iterator last, Less& less) {
    constexpr std::size_t SampleSize = 127;
    const auto size = static_cast<std::size_t>(last - first);
    std::vector<typename std::iterator_traits<Iterator>::value_type> sample;
    sample.reserve(SampleSize);
    for (std::size_t index = 0; index < SampleSize; ++index) {
        sample.push_back(first[static_cast<std::ptrdiff_t>(index * size / SampleSize)]);
    }
    const auto median = sample.begin() + SampleSize / 2;
    std::nth_element(sample.begin(), median, sample.end(), less);
    const auto pivot = *median;
    return std::partition(first, last, [&](const auto& item) { return less(item, pivot); });
}

}  // namespace detail

// Sorts [first, last) by less, as ParallelSort does, each range sorted by
// sortRange(begin, end), which must sort it by less.
template <typename Iterator, typename Less, typename SortRange>
void ParallelSortWith(Iterator first, Iterator last, Less less, const SortRange& sortRange,
                      std::size_t workers = Workers()) {
    const auto count = static_cast<std::size_t>(last - first);
    const std::size_t parts = std::min(workers, count / ParallelSortMinimumRange);
    if (parts <= 1) {
        sortRange(first, last);
        return;
    }
    const auto at = [first](std::size_t offset) {
        return first + static_cast<std::ptrdiff_t>(offset);
    };
    // Each round splits every range large enough in two, until there are
    // as many ranges as parts.
    std::vector<std::size_t> bounds{0, count};
    while (bounds.size() - 1 < parts) {
        const std::size_t ranges = bounds.size() - 1;
        std::vector<std::size_t> middles(ranges);
        ParallelFor(ranges, [&](std::size_t range) {
            const auto begin = at(bounds[range]);
            const auto end = at(bounds[range + 1]);
            middles[range] = end - begin < static_cast<std::ptrdiff_t>(2 * ParallelSortMinimumRange)
                                 ? bounds[range]
                                 : static_cast<std::size_t>(
                                       detail::PartitionAtSampledMedian(begin, end, less) - first);
        });
        std::vector<std::size_t> next{0};
        for (std::size_t range = 0; range < ranges; ++range) {
            if (middles[range] != bounds[range]) {
                next.push_back(middles[range]);
            }
            next.push_back(bounds[range + 1]);
        }
        if (next.size() == bounds.size()) {
            break;  // no range was large enough to split
        }
        bounds.swap(next);
    }
    ParallelFor(bounds.size() - 1,
                [&](std::size_t range) { sortRange(at(bounds[range]), at(bounds[range + 1])); });
}

// Sorts [first, last) by less, which must be a strict total order (the
// result is then the same as std::sort's, whatever the number of workers;
// tests give one). A failure of less leaves the items in some order.
template <typename Iterator, typename Less>
void ParallelSort(Iterator first, Iterator last, Less less, std::size_t workers = Workers()) {
    ParallelSortWith(
        first, last, less, [&less](Iterator begin, Iterator end) { std::sort(begin, end, less); },
        workers);
}

template <typename T, typename Allocator, typename Less>
void ParallelSort(std::vector<T, Allocator>& items, Less less, std::size_t workers = Workers()) {
    ParallelSort(items.begin(), items.end(), less, workers);
}

}  // namespace katalog
