#include "LargeAllocator.h"

#include "Parallel.h"

namespace katalog {

void TouchPages(unsigned char* memory, std::size_t bytes) {
    constexpr std::size_t Page = 4096;
    // Each worker its own run of pages, so no byte is written twice.
    ParallelForRanges((bytes + Page - 1) / Page, 256,
                      [memory](std::size_t first, std::size_t last) {
                          for (std::size_t page = first; page < last; ++page) {
                              memory[page * Page] = 0;
                          }
                      });
}

}  // namespace katalog
