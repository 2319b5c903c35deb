// Under a cap on the address space, the program's threads share as many
// malloc arenas as the cap has room for. Left to itself, glibc gives each
// new thread an arena of its own, reserving 64 MiB of address space for
// each: under a tight cap those reservations fail one after another, and
// every allocation falls back the slow way (a build of 100,000 rows took
// minutes instead of a second). The test is a program of its own, since
// the cap it sets holds for the whole process.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>

#include <barrier>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Platform.h"
#include "Sanitized.h"

namespace katalog::testing {
namespace {

// The arenas malloc has made so far, the main one among them.
int Arenas() {
    char* text = nullptr;
    std::size_t size = 0;
    FILE* stream = ::open_memstream(&text, &size);
    ::malloc_info(0, stream);
    std::fclose(stream);
    const std::string info(text, size);
    std::free(text);
    int arenas = 0;
    for (std::size_t at = info.find("<heap nr="); at != std::string::npos;
         at = info.find("<heap nr=", at + 1)) {
        ++arenas;
    }
    return arenas;
}

TEST(MemoryCapTest, ThreadsShareTheArenasTheCapHasRoomFor) {
#ifdef KATALOG_SANITIZED
    GTEST_SKIP() << "a sanitizer's allocator has no arenas of glibc's";
#endif
    const rlimit cap{rlim_t{1} << 30, rlim_t{1} << 30};  // 1 GiB: room for four
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &cap), 0);
    platform::FitMemoryToItsCap();
    // Twelve threads allocating at once, as the scan's workers do.
    constexpr int Threads = 12;
    std::barrier together(Threads);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < Threads; ++thread) {
        threads.emplace_back([&together] {
            std::vector<char> block(1000);
            together.arrive_and_wait();
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_LE(Arenas(), 4);
}

}  // namespace
}  // namespace katalog::testing
