// Parallel work, all of it in one place: how many workers a piece of work
// gets, running work on several cores at once, values kept one per worker,
// the sort and the page touching that use them, and the read-ahead that
// reads a catalogue's blocks on worker threads. Nothing else in the program
// starts a thread.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <stop_token>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "Platform.h"

namespace katalog {

// The one rule for how many workers a piece of work gets: the cores this
// process may run on (fewer than the machine has where it is confined to
// some), less `besides` kept for other threads, and at least 1, at most
// `most`.
std::size_t Workers(std::size_t most = std::numeric_limits<std::size_t>::max(),
                    std::size_t besides = 0);

// Runs work(0) up to work(count - 1) at once and returns once all have
// ended: work(0) first on the calling thread, the others on the program's
// worker threads, kept from one call to the next, and on the calling thread
// as it gets to them; so no work may wait for another. Where no thread can
// be had, the calling thread runs them all. A call from within a work is
// done the same way. The first failure thrown is thrown again here, after
// all have ended.
void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& work);

// One value per worker, or per block in flight, each on a cache line of its
// own, so that the threads filling them never contend for one.
template <typename T>
class TParts {
public:
    // count values, each made afresh.
    void Make(std::size_t count) {
        parts_.clear();
        parts_.resize(count);
    }
    // count values, those already there kept with their memory.
    void Keep(std::size_t count) { parts_.resize(count); }
    std::size_t Count() const { return parts_.size(); }
    T& operator[](std::size_t part) { return parts_[part].Value; }
    const T& operator[](std::size_t part) const { return parts_[part].Value; }

private:
    struct alignas(64) TPadded {
        T Value{};
    };
    std::vector<TPadded> parts_;
};

// Sorting: a range per worker is sorted on its own, then the sorted ranges
// are merged pairwise until one is left, the last merges cut into pieces of
// equal output, one a worker.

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
// then the same as std::sort's, whatever the number of workers). The merges
// go through space, which keeps its memory for the next sort. A failure of
// less leaves the items in some order.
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

// Memory for large listings. A fresh page costs a fault on first touch, and
// tens of thousands of them on one thread cost more than reading the file:
// the allocator touches a large block's pages on several cores as it hands
// the block out, and leaves the items uninitialised until they are written,
// so that a vector can grow in one step without zeroing.

// Blocks from this size on are touched in parallel.
inline constexpr std::size_t ParallelTouchFromBytes = std::size_t{8} << 20;

// Writes one byte into each page of the raw memory, a run of pages a worker.
void TouchPages(unsigned char* memory, std::size_t bytes);

template <typename T>
class TLargeAllocator {
public:
    using value_type = T;

    TLargeAllocator() noexcept = default;
    template <typename U>
    TLargeAllocator(const TLargeAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        T* items = std::allocator<T>().allocate(count);
        if (count * sizeof(T) >= ParallelTouchFromBytes) {
            TouchPages(reinterpret_cast<unsigned char*>(items), count * sizeof(T));
        }
        return items;
    }
    void deallocate(T* items, std::size_t count) noexcept {
        std::allocator<T>().deallocate(items, count);
    }

    // Items made without a value are left uninitialised, as a plain array's.
    template <typename U>
    void construct(U* item) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(item)) U;
    }
    template <typename U, typename... Arguments>
    void construct(U* item, Arguments&&... arguments) {
        ::new (static_cast<void*>(item)) U(std::forward<Arguments>(arguments)...);
    }

    template <typename U>
    bool operator==(const TLargeAllocator<U>&) const noexcept {
        return true;
    }
};

template <typename T>
using TLargeVector = std::vector<T, TLargeAllocator<T>>;
using TLargeString = std::basic_string<char, std::char_traits<char>, TLargeAllocator<char>>;

// Reads a file's blocks on worker threads of their own, ahead of the scan
// that takes them in file order, so that reading overlaps the scan's work
// and the reads share the cores. Each block may be given per-block work,
// done on the worker that read it.
class TReadAhead {
public:
    using TBytes = std::unique_ptr<unsigned char[]>;
    // Per-block work: the block's part (see Parts), its bytes and their
    // count. A failure it throws fails the block as a read failure would,
    // with its reason (NoMemory where the memory ran out).
    using TBlockLook =
        std::function<void(std::size_t part, const unsigned char* bytes, std::size_t size)>;

    // Reads file from offset start on in blocks of blockSize bytes, block i
    // at start + i * blockSize, each by whichever worker is free, with
    // `buffers` blocks' memory for the blocks being read and those read but
    // not yet taken (at least one a worker). Each block read whole or up to
    // the file's end is given to look, if there is one. The workers start
    // at Start.
    TReadAhead(platform::NativeFile file, unsigned long long start, std::size_t blockSize,
               std::size_t workers, std::size_t buffers, TBlockLook look = {});
    void Start();
    // Stops the workers and waits for them; the file stays open.
    ~TReadAhead();
    TReadAhead(const TReadAhead&) = delete;
    TReadAhead& operator=(const TReadAhead&) = delete;

    static const char* const NoMemory;

    // Block i's part is i % Parts(). The blocks being read, those read and
    // not yet taken, and the one the scan holds never span more block
    // numbers than Parts(), so per-block work into a part never meets
    // another block's that is not taken yet. Run checks this for every
    // block it starts.
    std::size_t Parts() const { return buffers_ + 1; }

    enum class TResult { Block, End, Failed };
    // The next block in file order, of `size` bytes: blockSize, unless the
    // file ended inside it, which makes it the last. End once the blocks run
    // out at the file's end as the workers found it; Failed, with the
    // reason, where a read failed. The block given before goes back to the
    // workers as bytes, its memory, is given in its place.
    TResult Next(TBytes& bytes, std::size_t& size, std::string& reason);
    // The part of the block the last Next gave.
    std::size_t PartOfLastTaken() const { return (nextToTake_ - 1) % Parts(); }

private:
    struct TBlock {
        TBytes Bytes;
        std::size_t Size = 0;
    };
    void Run(std::stop_token stop);
    // Under the lock: wakes whoever waits for a change.
    void Changed();
    // Waits, holding lock, until ready or stop; false on stop.
    bool Await(std::unique_lock<std::mutex>& lock, std::stop_token stop,
               const std::function<bool()>& ready);

    static constexpr std::size_t NoBlock = static_cast<std::size_t>(-1);

    platform::NativeFile file_;
    unsigned long long start_;
    std::size_t blockSize_;
    std::size_t buffers_;
    TBlockLook look_;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::atomic<std::size_t> events_{0};  // changes so far, watched without the lock
    std::vector<TBytes> free_;
    std::map<std::size_t, TBlock> filled_;  // by block number
    std::size_t nextToRead_ = 0;
    std::size_t nextToTake_ = 0;
    std::size_t lastBlock_ = NoBlock;    // the first block the file ends in
    std::size_t failedBlock_ = NoBlock;  // the first block whose read failed
    std::string reason_;
    std::size_t workerCount_;
    std::vector<std::jthread> workers_;
};

}  // namespace katalog
