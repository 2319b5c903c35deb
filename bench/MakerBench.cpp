// The maker's commands as whole processes over a catalogue of 1,000,000
// records (448 MB; its CSV about 150 MB), each against the same job done by
// sqlite3 over a table of the same rows, and against cat of its input:
// build, dump in both forms, check against list, html against dump's JSON.
// Each reports its best time, its ratios, and the peak memory of its best
// run where that matters. The files written go to the catalogue's folder,
// each made anew before its run, outside the time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchCatalogue.h"

namespace {

using katalog::bench::PeakMemoryOfCommand;
using katalog::bench::SecondsOfCommand;
using katalog::bench::TBenchCatalogue;

TBenchCatalogue& Catalogue() {
    static TBenchCatalogue catalogue(1'000'000);
    return catalogue;
}

const std::string& Folder() {
    static const std::string folder = Catalogue().Folder().string();
    return folder;
}

std::string InFolder(const std::string& name) { return Folder() + "/" + name; }

// The catalogue's CSV, as a maker's spreadsheet would give it back.
const std::string& Csv() {
    static const std::string csv = [] {
        const std::string file = InFolder("types.csv");
        const std::string make =
            std::string(KTL_PATH) + " dump -q -f '" + Catalogue().File() + "' > '" + file + "'";
        if (std::system(make.c_str()) != 0) {
            throw std::runtime_error("cannot dump the catalogue");
        }
        return file;
    }();
    return csv;
}

const char* const CreateTable =
    "CREATE TABLE types (Name TEXT, Width INTEGER, Height INTEGER, NumberOfColors INTEGER, "
    "XPoints INTEGER, YPoints INTEGER, TotalNumberPoints INTEGER, LEDPoint TEXT, Luminous TEXT, "
    "FullViewAngle INTEGER, Programing TEXT, NumberOfFonts INTEGER, SourceForPanel TEXT, "
    "SourceForAdapter TEXT, Cover TEXT, Weight INTEGER, PointsDistance TEXT);";

std::vector<std::string> ImportCommand(const std::string& database) {
    return {"/usr/bin/sqlite3", database, CreateTable,
            ".import --csv --skip 1 " + Csv() + " types"};
}

// The same rows as a table, for the exports.
const std::string& Database() {
    static const std::string database = [] {
        const std::string file = InFolder("types.db");
        std::filesystem::remove(file);
        SecondsOfCommand(ImportCommand(file), Folder());
        return file;
    }();
    return database;
}

// The best of the iterations; each iteration first removes what the
// command writes, if anything, outside the time.
template <typename Command>
double Best(benchmark::State& state, const std::string& writes, Command command) {
    double best = 1e9;
    for (auto _ : state) {
        state.PauseTiming();
        if (!writes.empty()) {
            std::filesystem::remove(writes);
        }
        state.ResumeTiming();
        best = std::min(best, command());
    }
    state.counters["best_ms"] = best * 1e3;
    return best;
}

double Seconds(const std::vector<std::string>& arguments, int mostStatus = 0) {
    return SecondsOfCommand(arguments, Folder(), {}, mostStatus);
}

void PeakOf(benchmark::State& state, const std::vector<std::string>& arguments,
            int mostStatus = 0) {
    state.counters["peak_MB"] =
        static_cast<double>(PeakMemoryOfCommand(arguments, Folder(), mostStatus)) / 1e6;
}

// Floors.
double catCatalogue = 0;
double catCsv = 0;
double sqliteImport = 0;
double sqliteCsv = 0;
double sqliteJson = 0;
double ktlList = 0;
double ktlJson = 0;

void BM_CatCatalogue(benchmark::State& state) {
    catCatalogue = Best(state, "", [] { return Seconds({"/bin/cat", Catalogue().File()}); });
}

void BM_CatCsv(benchmark::State& state) {
    catCsv = Best(state, "", [] { return Seconds({"/bin/cat", Csv()}); });
}

void BM_Sqlite3Import(benchmark::State& state) {
    const std::string database = InFolder("import.db");
    sqliteImport = Best(state, database, [&] { return Seconds(ImportCommand(database)); });
}

void BM_KtlBuild(benchmark::State& state) {
    const std::string catalogue = InFolder("built.ktl");
    const std::vector<std::string> command{KTL_PATH, "build", "-q", Csv(), catalogue};
    const double best = Best(state, catalogue, [&] { return Seconds(command); });
    state.counters["x_sqlite3"] = best / sqliteImport;
    state.counters["x_cat_csv"] = best / catCsv;
    std::filesystem::remove(catalogue);
    PeakOf(state, command);
}

void BM_Sqlite3Csv(benchmark::State& state) {
    const std::string& database = Database();
    sqliteCsv = Best(state, "", [&] {
        return Seconds({"/usr/bin/sqlite3", "-csv", "-header", database, "SELECT * FROM types;"});
    });
}

void BM_KtlDumpCsv(benchmark::State& state) {
    const std::vector<std::string> command{KTL_PATH, "dump", "-q", "-f", Catalogue().File()};
    const double best = Best(state, "", [&] { return Seconds(command); });
    state.counters["x_sqlite3"] = best / sqliteCsv;
    state.counters["x_cat"] = best / catCatalogue;
    PeakOf(state, command);
}

void BM_Sqlite3Json(benchmark::State& state) {
    const std::string& database = Database();
    sqliteJson = Best(state, "", [&] {
        return Seconds({"/usr/bin/sqlite3", "-json", database, "SELECT * FROM types;"});
    });
}

void BM_KtlDumpJson(benchmark::State& state) {
    const std::vector<std::string> command{
        KTL_PATH, "dump", "-q", "--format", "json", "-f", Catalogue().File()};
    ktlJson = Best(state, "", [&] { return Seconds(command); });
    state.counters["x_sqlite3"] = ktlJson / sqliteJson;
    state.counters["x_cat"] = ktlJson / catCatalogue;
    PeakOf(state, command);
}

void BM_KtlList(benchmark::State& state) {
    ktlList = Best(state, "", [] { return Seconds({KTL_PATH, "list", "-f", Catalogue().File()}); });
    state.counters["x_cat"] = ktlList / catCatalogue;
}

// check finds the duplicate names of the random catalogue: its status 1.
void BM_KtlCheck(benchmark::State& state) {
    const std::vector<std::string> command{KTL_PATH, "check", "-q", "-f", Catalogue().File()};
    const double best = Best(state, "", [&] { return Seconds(command, 1); });
    state.counters["x_list"] = best / ktlList;
    PeakOf(state, command, 1);
}

// The same as JSON, its findings streamed: its memory as the text form's.
void BM_KtlCheckJson(benchmark::State& state) {
    const std::vector<std::string> command{KTL_PATH, "check", "-q",
                                           "--json", "-f",    Catalogue().File()};
    const double best = Best(state, "", [&] { return Seconds(command, 1); });
    state.counters["x_list"] = best / ktlList;
    PeakOf(state, command, 1);
}

void BM_KtlHtml(benchmark::State& state) {
    const std::vector<std::string> command{KTL_PATH, "html", "-f", Catalogue().File()};
    const double best = Best(state, "", [&] { return Seconds(command); });
    state.counters["x_dump_json"] = best / ktlJson;
    PeakOf(state, command);
}

BENCHMARK(BM_CatCatalogue)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_CatCsv)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Sqlite3Import)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KtlBuild)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Sqlite3Csv)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KtlDumpCsv)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Sqlite3Json)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KtlDumpJson)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_KtlList)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_KtlCheck)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_KtlCheckJson)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_KtlHtml)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
