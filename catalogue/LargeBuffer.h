// Memory for large listings. A fresh page costs a fault on first touch, and
// tens of thousands of them on one thread cost more than reading the file:
// the allocator touches a large block's pages on all cores as it hands the
// block out, and leaves the items uninitialised until they are written, so
// that a vector can grow in one step without zeroing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

#include "Platform.h"

namespace katalog {

// Blocks from this size on are touched in parallel.
inline constexpr std::size_t ParallelTouchFromBytes = std::size_t{8} << 20;

// Writes one byte into each page of the raw memory, split across the cores.
inline void TouchPages(unsigned char* memory, std::size_t bytes) {
    constexpr std::size_t Page = 4096;
    const std::size_t workers = std::min<std::size_t>(platform::Cores(), 8);
    const std::size_t pages = (bytes + Page - 1) / Page;
    // Each worker its own run of pages, so no byte is written twice.
    const auto touch = [memory, pages, workers](std::size_t worker) {
        for (std::size_t page = pages * worker / workers; page < pages * (worker + 1) / workers;
             ++page) {
            memory[page * Page] = 0;
        }
    };
    std::vector<std::jthread> others;
    std::size_t worker = 1;
    try {
        for (; worker < workers; ++worker) {
            others.emplace_back(touch, worker);
        }
    } catch (const std::system_error&) {
        // No thread to be had: this one touches the rest.
        for (; worker < workers; ++worker) {
            touch(worker);
        }
    }
    touch(0);
}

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

}  // namespace katalog
