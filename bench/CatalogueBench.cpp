// The queries over a catalogue of 1,000,000 records (448 MB), each against a
// plain read of the same file in 1 MiB blocks.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "BenchCatalogue.h"
#include "CatalogFile.h"
#include "Queries.h"

namespace {

using Clock = std::chrono::steady_clock;

katalog::bench::BenchCatalogue& Catalogue() {
    static katalog::bench::BenchCatalogue catalogue(1'000'000);
    return catalogue;
}

double plainReadSeconds = 0;

void PlainRead() {
    const int file = ::open(Catalogue().File().c_str(), O_RDONLY);
    std::vector<char> block(1 << 20);
    std::size_t total = 0;
    for (ssize_t count; (count = ::read(file, block.data(), block.size())) > 0;) {
        total += static_cast<std::size_t>(count);
        benchmark::DoNotOptimize(block.data());
    }
    ::close(file);
    benchmark::DoNotOptimize(total);
}

// Runs the work once per iteration; reports its best time as a ratio to the
// plain read's best.
template <typename Work>
void Measure(benchmark::State& state, Work work, bool isPlainRead = false) {
    katalog::CatalogFileName = Catalogue().File();
    PlainRead();  // the file in the page cache, as after the window's start
    double best = 1e9;
    for (auto _ : state) {
        const auto start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    if (isPlainRead) {
        plainReadSeconds = best;
    }
    state.counters["best_ms"] = best * 1e3;
    if (plainReadSeconds > 0) {
        state.counters["x_plain_read"] = best / plainReadSeconds;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 448'000'000);
}

void BM_PlainRead(benchmark::State& state) { Measure(state, PlainRead, true); }

void BM_LoadAllTypes(benchmark::State& state) {
    std::size_t names = 0;
    Measure(state, [&] {
        katalog::LoadAllTypes([&names](const std::string& name) { names += name.size() > 0; });
    });
    benchmark::DoNotOptimize(names);
}

void BM_SearchTypesAllCriteria(benchmark::State& state) {
    const katalog::SearchCriteria criteria{"R", "LOW", 96, 20};
    std::size_t found = 0;
    Measure(state,
            [&] { katalog::SearchTypes(criteria, [&found](const std::string&) { ++found; }); });
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

void BM_KtlSearchPeakMemory(benchmark::State& state) {
    long peak = 0;
    for (auto _ : state) {
        peak = katalog::bench::PeakMemoryOfCommand(
            {KTL_PATH, "search", "-f", Catalogue().File(), "--color-code", "R", "--brightness",
             "LOW", "--x-points", "96", "--y-points", "20"},
            Catalogue().Folder().string());
    }
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LoadAllTypes)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SearchTypesAllCriteria)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_KtlSearchPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
