// Memory for large listings. A fresh page costs a fault on first touch, and
// tens of thousands of them on one thread cost more than reading the file:
// the allocator touches a large block's pages on several cores as it hands
// the block out, and leaves the items uninitialised until they are written,
// so that a vector can grow in one step without zeroing.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace katalog {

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

}  // namespace katalog
