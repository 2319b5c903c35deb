// The queries over a catalogue of 1,000,000 records (448 MB), each against a
// plain read of the same file in 1 MiB blocks.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchCatalogue.h"
#include "Queries.h"

namespace {

using Clock = std::chrono::steady_clock;

katalog::bench::TBenchCatalogue& Catalogue() {
    static katalog::bench::TBenchCatalogue catalogue(1'000'000);
    return catalogue;
}

double plainReadSeconds = 0;

void PlainRead() { katalog::bench::PlainRead(Catalogue().File()); }

// Runs the work once per iteration; reports its best time as a ratio to the
// plain read's best.
template <typename Work>
void Measure(benchmark::State& state, Work work, bool isPlainRead = false) {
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

// Counts the names, as a sink that keeps nothing.
class TNameCount : public katalog::TNameSink {
public:
    std::unique_ptr<katalog::TNameBlock> NewBlock() override {
        return std::make_unique<TBlock>(Names);
    }
    std::size_t Names = 0;

private:
    class TBlock : public katalog::TNameBlock {
    public:
        explicit TBlock(std::size_t& total) : total_(total) {}
        void Add(std::string_view name, std::size_t) override { names_ += name.size() > 0; }
        bool Deliver(std::size_t) override {
            total_ += names_;
            names_ = 0;
            return true;
        }

    private:
        std::size_t& total_;
        std::size_t names_ = 0;
    };
};

void BM_LoadAllTypes(benchmark::State& state) {
    TNameCount names;
    Measure(state, [&] { katalog::LoadAllTypes({Catalogue().File()}, names); });
    benchmark::DoNotOptimize(names.Names);
}

void BM_SearchTypesAllCriteria(benchmark::State& state) {
    const katalog::SearchCriteria criteria{"R", "LOW", 96, 20};
    TNameCount found;
    Measure(state, [&] { katalog::SearchTypes({Catalogue().File()}, criteria, found); });
    state.counters["found"] =
        static_cast<double>(found.Names) / static_cast<double>(state.iterations());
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

// Whole processes, output to /dev/null: ktl list against cat of the file,
// and ktl search against sqlite3 running the same query over a table of the
// same rows. Each reports its best time and its ratio to its floor's best.
template <typename Command>
double BestSeconds(benchmark::State& state, Command command) {
    double best = 1e9;
    for (auto _ : state) {
        best = std::min(best, command());
    }
    state.counters["best_ms"] = best * 1e3;
    return best;
}

double catSeconds = 0;
double sqliteSeconds = 0;
double searchSeconds = 0;
double likeShareSeconds = 0;

const std::string& Folder() {
    static const std::string folder = Catalogue().Folder().string();
    return folder;
}

void BM_Cat(benchmark::State& state) {
    catSeconds = BestSeconds(state, [] {
        return katalog::bench::SecondsOfCommand({"/bin/cat", Catalogue().File()}, Folder());
    });
}

void BM_KtlList(benchmark::State& state) {
    const double best = BestSeconds(state, [] {
        return katalog::bench::SecondsOfCommand({KTL_PATH, "list", "-f", Catalogue().File()},
                                                Folder());
    });
    state.counters["x_cat"] = best / catSeconds;
}

const char* const SearchQuery =
    "SELECT Name FROM types WHERE instr(Name, 'R') > 0 AND instr(Name, 'H') = 0 "
    "AND XPoints = 96 AND YPoints = 20;";

// The same rows as a table: ktl dump's CSV imported into typed columns.
const std::string& Database() {
    static const std::string database = [] {
        const std::string csv = Folder() + "/types.csv";
        const std::string file = Folder() + "/types.db";
        const std::string make =
            std::string(KTL_PATH) + " dump -f '" + Catalogue().File() + "' > '" + csv +
            "' && sqlite3 '" + file +
            "' 'CREATE TABLE types (Name TEXT, Width INTEGER, Height INTEGER, "
            "NumberOfColors INTEGER, XPoints INTEGER, YPoints INTEGER, TotalNumberPoints "
            "INTEGER, LEDPoint TEXT, Luminous TEXT, FullViewAngle INTEGER, Programing TEXT, "
            "NumberOfFonts INTEGER, SourceForPanel TEXT, SourceForAdapter TEXT, Cover TEXT, "
            "Weight INTEGER, PointsDistance TEXT);' '.import --csv --skip 1 " +
            csv + " types'";
        if (std::system(make.c_str()) != 0) {
            throw std::runtime_error("cannot make the sqlite3 table");
        }
        return file;
    }();
    return database;
}

void BM_Sqlite3Search(benchmark::State& state) {
    const std::string& database = Database();
    sqliteSeconds = BestSeconds(state, [&database] {
        return katalog::bench::SecondsOfCommand({"/usr/bin/sqlite3", database, SearchQuery},
                                                Folder());
    });
}

void BM_KtlSearch(benchmark::State& state) {
    const double best = BestSeconds(state, [] {
        return katalog::bench::SecondsOfCommand(
            {KTL_PATH, "search", "-f", Catalogue().File(), "--color-code", "R", "--brightness",
             "LOW", "--x-points", "96", "--y-points", "20"},
            Folder());
    });
    state.counters["x_sqlite3"] = best / sqliteSeconds;
    state.counters["x_cat"] = best / catSeconds;
    searchSeconds = best;
}

// A criterion alone that lists a like share of the types as the conditions
// below do as asked (--brightness LOW, two thirds of them): writing as many
// names, it is their floor where the criteria's search, listing 0.5%, is
// not.
void BM_KtlSearchLikeShare(benchmark::State& state) {
    likeShareSeconds = BestSeconds(state, [] {
        return katalog::bench::SecondsOfCommand(
            {KTL_PATH, "search", "-f", Catalogue().File(), "--brightness", "LOW"}, Folder());
    });
    state.counters["x_cat"] = likeShareSeconds / catSeconds;
}

// The table's query from the command line: three conditions of the kind
// readers ask, on a number, a text made from the name and a decimal held as
// text. As asked, they list 58% of the types, where the criteria list
// 0.5%; with the last bound below every type's, they list none, and
// against the criteria show what the conditions cost.
double SearchWhere(const char* distance) {
    return katalog::bench::SecondsOfCommand(
        {KTL_PATH, "search", "-f", Catalogue().File(), "--where", "Width<=1200", "--where",
         "Environment=exterior", "--where", distance},
        Folder());
}

void BM_KtlSearchWhere(benchmark::State& state) {
    const double best = BestSeconds(state, [] { return SearchWhere("PointsDistance<=10"); });
    state.counters["x_cat"] = best / catSeconds;
    state.counters["x_search"] = best / searchSeconds;
    state.counters["x_like_share"] = best / likeShareSeconds;
}

void BM_KtlSearchWhereNoneListed(benchmark::State& state) {
    const double best = BestSeconds(state, [] { return SearchWhere("PointsDistance<=9"); });
    state.counters["x_cat"] = best / catSeconds;
    state.counters["x_search"] = best / searchSeconds;
}

// Every type sorted by a number column: the table in memory, read whole.
void BM_KtlSearchSortWeight(benchmark::State& state) {
    const double best = BestSeconds(state, [] {
        return katalog::bench::SecondsOfCommand(
            {KTL_PATH, "search", "-f", Catalogue().File(), "--sort", "Weight"}, Folder());
    });
    state.counters["x_cat"] = best / catSeconds;
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LoadAllTypes)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SearchTypesAllCriteria)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_KtlSearchPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Cat)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_KtlList)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Sqlite3Search)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_KtlSearch)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_KtlSearchLikeShare)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_KtlSearchWhere)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_KtlSearchWhereNoneListed)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_KtlSearchSortWeight)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
