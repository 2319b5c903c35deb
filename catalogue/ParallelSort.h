// Sorting on all cores: the one place that splits work across threads and
// joins it. A range per worker is sorted on its own thread, then the sorted
// ranges are merged pairwise, each pair on a thread, until one is left.
#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

namespace katalog {

// Below this many items a range is not worth a thread.
inline constexpr std::size_t ParallelSortMinimumRange = 1 << 15;

inline std::size_t ParallelSortWorkers() {
    return std::max(1u, std::thread::hardware_concurrency());
}

// Sorts items by less, which must be a strict total order (the result is
// then the same as std::sort's, whatever the number of workers). The merges
// go through space, which keeps its memory for the next sort.
template <typename T, typename Less>
void ParallelSort(std::vector<T>& items, Less less, std::vector<T>& space,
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
    std::vector<T>& merged = space;
    merged.resize(count);
    while (bounds.size() > 2) {
        std::vector<std::size_t> next{0};
        {
            std::vector<std::jthread> mergers;
            std::size_t index = 0;
            for (; index + 2 < bounds.size(); index += 2) {
                mergers.emplace_back([&items, &merged, &less, first = bounds[index],
                                      middle = bounds[index + 1], last = bounds[index + 2]] {
                    std::merge(items.begin() + first, items.begin() + middle,
                               items.begin() + middle, items.begin() + last,
                               merged.begin() + first, less);
                });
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
