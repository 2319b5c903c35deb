// Parallel work: the one rule for how many threads work at once, and the
// program's pool of worker threads with the three ways to use it: tasks,
// ranges, and ranges reduced in order. Callers ask for parallel work, never
// for a number of threads. The sort (ParallelSort.h), the large allocator
// (LargeAllocator.h) and the scan's read-ahead (ReadAhead.h) build on it.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace katalog {

// The cores this process may run on (fewer than the machine has where it
// is confined to some), at least 1: how many threads work at once.
std::size_t Workers();

// The threads a scan reads ahead with beside the calling thread: the
// workers but one, at least one, at most; two on two cores, where both
// read and look and the calling thread only takes, which halves a long
// look where one core looked while the other read; and at first no more
// than six, as more contend for the memory more than they add where
// looking at a block is quick.
std::size_t ScanReaders();
std::size_t ScanReadersAtFirst();

// Runs task(0) up to task(count - 1) at once and returns once all have
// ended: task(0) first on the calling thread, the others on the pool's
// threads, kept from one call to the next, and on the calling thread as it
// gets to them; so no task may wait for another. Where no thread can be
// had, the calling thread runs them all. A call from within a task is done
// the same way. The first failure thrown is thrown again here, after all
// have ended.
void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& task);

// Runs work(first, last) over ranges that together cover [0, count) once,
// each at least `grain` items where there are that many, a range a worker.
void ParallelForRanges(std::size_t count, std::size_t grain,
                       const std::function<void(std::size_t first, std::size_t last)>& work);

// transform(first, last) over ranges as ParallelForRanges makes them, the
// results combined with reduce in the ranges' order, after init.
template <typename T, typename Transform, typename Reduce>
T ParallelTransformReduce(std::size_t count, std::size_t grain, T init, Transform transform,
                          Reduce reduce) {
    const std::size_t ranges =
        std::max<std::size_t>(1, std::min(Workers(), grain == 0 ? count : count / grain));
    std::vector<std::optional<T>> results(ranges);
    ParallelFor(ranges, [&](std::size_t range) {
        results[range].emplace(transform(count * range / ranges, count * (range + 1) / ranges));
    });
    for (std::optional<T>& result : results) {
        init = reduce(std::move(init), std::move(*result));
    }
    return init;
}

// Values kept one a slot, each on a cache line of its own, so that the
// threads filling them never contend for one: the per-block state of the
// scan and of the CSV reader.
template <typename T>
class TSlots {
public:
    // count values, each made afresh by make().
    template <typename Make>
    void Fill(std::size_t count, Make make) {
        slots_ = std::vector<TPadded>(count);
        for (TPadded& slot : slots_) {
            slot.Value.emplace(make());
        }
    }
    // The value of one slot made afresh.
    template <typename Make>
    void Renew(std::size_t slot, Make make) {
        slots_[slot].Value.emplace(make());
    }
    T& operator[](std::size_t slot) { return *slots_[slot].Value; }

private:
    struct alignas(64) TPadded {
        std::optional<T> Value;
    };
    std::vector<TPadded> slots_;
};

}  // namespace katalog
