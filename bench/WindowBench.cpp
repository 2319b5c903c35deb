// The real window on the offscreen platform over catalogues of 10,000,
// 100,000, 1,000,000 and 10,000,000 types: the start-up listing, a filter
// change, All and a selection change, each also as a ratio to the same at a
// tenth of the types; and the memory of katalog itself, per type beyond
// what it holds for the sample catalogue. The largest catalogue (4.5 GB) is
// written once into the user's cache folder and kept there.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QButtonGroup>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <array>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BenchCatalogue.h"
#include "SelectPanelModelForm.h"
#include "TypeTable.h"
#include "TypesTableWindow.h"

namespace {

using katalog::bench::TBenchCatalogue;
using katalog::window::TSelectPanelModelForm;
using katalog::window::TTypesTableWindow;

using TValues = TBenchCatalogue::TValues;

TBenchCatalogue& CatalogueOf(std::size_t records, TValues values = TValues::Few) {
    static std::map<std::pair<std::size_t, TValues>, std::unique_ptr<TBenchCatalogue>> catalogues;
    auto& catalogue = catalogues[{records, values}];
    if (!catalogue) {
        catalogue = std::make_unique<TBenchCatalogue>(records,
                                                      records >= 10'000'000
                                                          ? TBenchCatalogue::TPlace::Cached
                                                          : TBenchCatalogue::TPlace::Temporary,
                                                      values);
    }
    std::filesystem::current_path(catalogue->Folder());
    return *catalogue;
}

// A plain read of each size's file in 1 MiB blocks: each action's floor.
std::map<std::int64_t, double> plainReadSeconds;

void BM_PlainRead(benchmark::State& state) {
    const std::string file = CatalogueOf(static_cast<std::size_t>(state.range(0))).File();
    katalog::bench::PlainRead(file);
    double best = 1e9;
    for (auto _ : state) {
        best = std::min(best, katalog::bench::PlainRead(file));
    }
    plainReadSeconds[state.range(0)] = best;
    state.counters["best_ms"] = best * 1e3;
}

// Each action's mean time by size, to compare a size with a tenth of it.
std::map<std::string, std::map<std::int64_t, double>> meanSeconds;

// Times each iteration by hand; reports the mean, its ratio to the plain
// read and its ratio to the same action over a tenth of the types.
class TActionTimer {
public:
    TActionTimer(benchmark::State& state, std::string action)
        : state_(state), action_(std::move(action)) {}
    ~TActionTimer() {
        const double mean = total_ / std::max<double>(1, static_cast<double>(count_));
        state_.counters["mean_ms"] = mean * 1e3;
        const auto floor = plainReadSeconds.find(state_.range(0));
        if (floor != plainReadSeconds.end()) {
            state_.counters["x_plain_read"] = mean / floor->second;
        }
        auto& means = meanSeconds[action_];
        means[state_.range(0)] = mean;
        const auto tenth = means.find(state_.range(0) / 10);
        if (tenth != means.end()) {
            state_.counters["x_tenth"] = mean / tenth->second;
        }
        // Over distinct values, to the same over few.
        const std::string_view distinct = "Distinct";
        if (action_.ends_with(distinct)) {
            const auto& few = meanSeconds[action_.substr(0, action_.size() - distinct.size())];
            if (const auto same = few.find(state_.range(0)); same != few.end()) {
                state_.counters["x_few"] = mean / same->second;
            }
        }
    }
    template <typename Action>
    void Time(Action action) {
        const auto start = std::chrono::steady_clock::now();
        action();
        total_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++count_;
    }

private:
    benchmark::State& state_;
    std::string action_;
    double total_ = 0;
    std::size_t count_ = 0;
};

std::unique_ptr<TSelectPanelModelForm> StartedForm(std::size_t records,
                                                   TValues values = TValues::Few) {
    CatalogueOf(records, values);
    auto form = std::make_unique<TSelectPanelModelForm>();
    form->show();
    QApplication::processEvents();
    // The list's rows past the first screen are sorted once it has
    // painted: settled here, so that no action below is timed with it.
    QAbstractItemModel* list = form->TypesListBox.Widget()->model();
    if (const int rows = list->rowCount(); rows > 0) {
        list->index(rows - 1, 0).data();
    }
    QApplication::processEvents();
    return form;
}

void BM_StartUp(benchmark::State& state) {
    CatalogueOf(static_cast<std::size_t>(state.range(0)));
    TActionTimer timer(state, "StartUp");
    for (auto _ : state) {
        std::unique_ptr<TSelectPanelModelForm> form;
        timer.Time([&form] {
            form = std::make_unique<TSelectPanelModelForm>();
            form->show();
            QApplication::processEvents();
        });
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
}

void BM_FilterChange(benchmark::State& state) {
    auto form = StartedForm(static_cast<std::size_t>(state.range(0)));
    int item = 0;
    TActionTimer timer(state, "FilterChange");
    for (auto _ : state) {
        item = item == 0 ? 2 : 0;  // Red, then Color: each a new choice
        timer.Time([&] {
            QTest::mouseClick(form->ColorRadioGroup.Buttons()->button(item), Qt::LeftButton);
            QApplication::processEvents();
        });
    }
    state.counters["listed"] = form->TypesListBox.Count();
}

void BM_All(benchmark::State& state) {
    auto form = StartedForm(static_cast<std::size_t>(state.range(0)));
    TActionTimer timer(state, "All");
    for (auto _ : state) {
        timer.Time([&] {
            QTest::mouseClick(form->AllBitBtn.Widget(), Qt::LeftButton);
            QApplication::processEvents();
        });
    }
}

void BM_SelectionChange(benchmark::State& state) {
    auto form = StartedForm(static_cast<std::size_t>(state.range(0)));
    QListView* view = form->TypesListBox.Widget();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Home);
    // Each step a new entry, whose first record lies anywhere in the file.
    TActionTimer timer(state, "SelectionChange");
    for (auto _ : state) {
        timer.Time([&] {
            QTest::keyClick(view, Qt::Key_Down);
            QApplication::processEvents();
        });
    }
}

long ProcessValue(pid_t process, const std::string& file, const std::string& key) {
    std::ifstream in("/proc/" + std::to_string(process) + "/" + file);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key, 0) == 0) {
            return std::stol(line.substr(key.size()));
        }
    }
    return -1;
}

long CpuTicks(pid_t process) {
    std::ifstream in("/proc/" + std::to_string(process) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index == 14 || index == 15) {
            ticks += std::stol(field);
        }
    }
    return ticks;
}

struct TMemory {
    long peak = 0;      // the high-water mark of resident memory, in bytes
    long resident = 0;  // resident once idle
};

// katalog showing the catalogue in the folder: run until it has gone idle,
// then read its resident memory and the high-water mark of it.
TMemory MemoryOfKatalog(const std::string& folder) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (::chdir(folder.c_str()) == 0) {
            ::execl(KATALOG_PATH, KATALOG_PATH, static_cast<char*>(nullptr));
        }
        ::_exit(127);
    }
    long last = -1;
    int idle = 0;
    for (int round = 0; round < 1500 && idle < 5; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const long ticks = CpuTicks(child);
        idle = ticks == last && ticks > 0 ? idle + 1 : 0;
        last = ticks;
    }
    const TMemory memory{ProcessValue(child, "status", "VmHWM:") * 1024,
                         ProcessValue(child, "status", "VmRSS:") * 1024};
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
    return memory;
}

// The table of types: opening it, a sort on a number column and on a text
// column, and a filter change with every text column's counts; opening and
// a filter change also where each record's texts are its own, as a ratio
// to the same over few values.
// An action's name over distinct values: "Distinct" after it.
std::string ActionOf(const char* action, TValues values) {
    return std::string(action) + (values == TValues::Distinct ? "Distinct" : "");
}

// Until the table's rows are shown: a large catalogue is read behind it.
void WaitForRows(TTypesTableWindow& table) {
    QApplication::processEvents();
    while (table.Reading()) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QApplication::processEvents();
}

// The longest the event loop went without turning, from its start: a
// timer ticks every 5 ms, and the gaps between its ticks are taken.
class TLongestPause {
public:
    TLongestPause() {
        ticks_.setInterval(5);
        QObject::connect(&ticks_, &QTimer::timeout, [this] { Take(); });
        ticks_.start();
    }
    // With the time since the last tick.
    double Seconds() {
        Take();
        return longest_;
    }

private:
    void Take() {
        const auto now = std::chrono::steady_clock::now();
        longest_ = std::max(longest_, std::chrono::duration<double>(now - last_).count());
        last_ = now;
    }
    QTimer ticks_;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
    double longest_ = 0;
};

// Opened, until its rows are listed; beside it the window's first frame
// (before the rows where it reads behind it), its first rows drawn (the
// first few, where it reads behind it) and the longest pause.
void BM_TableOpen(benchmark::State& state, TValues values) {
    auto form = StartedForm(static_cast<std::size_t>(state.range(0)), values);
    double firstFrame = 0;
    double firstRows = 0;
    double longestPause = 0;
    {
        TActionTimer timer(state, ActionOf("TableOpen", values));
        for (auto _ : state) {
            std::unique_ptr<TTypesTableWindow> table;
            TLongestPause pause;
            timer.Time([&] {
                const auto start = std::chrono::steady_clock::now();
                table = std::make_unique<TTypesTableWindow>(form->Catalogue, nullptr);
                table->show();
                QApplication::processEvents();
                const auto since = [&start] {
                    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                        .count();
                };
                firstFrame += since();
                const QAbstractItemModel* rows = table->findChild<QTableView*>()->model();
                while (table->Reading() && rows->rowCount() == 0) {
                    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
                }
                QApplication::processEvents();
                firstRows += since();
                WaitForRows(*table);
            });
            longestPause = std::max(longestPause, pause.Seconds());
        }
    }
    const auto iterations =
        static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    firstFrame /= iterations;
    firstRows /= iterations;
    state.counters["first_frame_ms"] = firstFrame * 1e3;
    state.counters["first_rows_ms"] = firstRows * 1e3;
    if (const auto floor = plainReadSeconds.find(state.range(0)); floor != plainReadSeconds.end()) {
        state.counters["first_frame_x_plain_read"] = firstFrame / floor->second;
        state.counters["first_rows_x_plain_read"] = firstRows / floor->second;
    }
    state.counters["longest_pause_ms"] = longestPause * 1e3;
    // What the table holds in memory beyond the main window, a type.
    const katalog::TTypeTable index(form->Catalogue);
    state.counters["table_bytes_per_type"] =
        static_cast<double>(index.Bytes()) /
        static_cast<double>(std::max<std::size_t>(1, index.Records()));
}

void BM_TableSort(benchmark::State& state) {
    auto form = StartedForm(static_cast<std::size_t>(state.range(0)));
    TTypesTableWindow table(form->Catalogue, nullptr);
    table.show();
    WaitForRows(table);
    TActionTimer timer(state, "TableSort");
    int turn = 0;
    for (auto _ : state) {
        // Width, Programing (a text), then the name descending.
        const int column = std::array{2, 13, 0}[turn % 3];
        const Qt::SortOrder order = turn % 3 == 2 ? Qt::DescendingOrder : Qt::AscendingOrder;
        ++turn;
        timer.Time([&] {
            table.Table()->sortByColumn(column, order);
            QApplication::processEvents();
        });
    }
}

void BM_TableFilterChange(benchmark::State& state, TValues values) {
    auto form = StartedForm(static_cast<std::size_t>(state.range(0)), values);
    TTypesTableWindow table(form->Catalogue, nullptr);
    table.show();
    WaitForRows(table);
    QLineEdit* widthTo = nullptr;
    for (QLineEdit* edit : table.findChildren<QLineEdit*>()) {
        if (edit->accessibleName() == "Width to") {
            widthTo = edit;
        }
    }
    TActionTimer timer(state, ActionOf("TableFilterChange", values));
    int turn = 0;
    for (auto _ : state) {
        const QString bound = turn++ % 2 == 0 ? QStringLiteral("1000") : QStringLiteral("1200");
        timer.Time([&] {
            widthTo->setText(bound);
            QApplication::processEvents();
        });
    }
    state.counters["shown"] = table.Table()->model()->rowCount();
}

// Argument 0 is the sample catalogue: the program's own memory, which the
// larger ones are measured beyond.
TMemory sampleMemory;

void BM_KatalogMemory(benchmark::State& state) {
    const auto records = static_cast<std::size_t>(state.range(0));
    const std::string folder =
        records == 0 ? std::string(SAMPLE_CATALOGUE_DIR) : CatalogueOf(records).Folder().string();
    TMemory memory;
    for (auto _ : state) {
        memory = MemoryOfKatalog(folder);
    }
    state.counters["peak_MB"] = static_cast<double>(memory.peak) / 1e6;
    state.counters["resident_MB"] = static_cast<double>(memory.resident) / 1e6;
    if (records == 0) {
        sampleMemory = memory;
    } else {
        state.counters["resident_bytes_per_type"] =
            static_cast<double>(memory.resident - sampleMemory.resident) /
            static_cast<double>(records);
        state.counters["peak_bytes_per_type"] =
            static_cast<double>(memory.peak - sampleMemory.peak) / static_cast<double>(records);
    }
}

// Whole processes over the sample catalogue, launch to first frame: the
// bare window, then katalog, each its best of the iterations.
double bareWindowSeconds = 0;

double BestFirstFrame(benchmark::State& state, const char* program) {
    double best = 1e9;
    for (auto _ : state) {
        best = std::min(best, katalog::bench::SecondsOfCommand({program}, SAMPLE_CATALOGUE_DIR,
                                                               {"QT_QPA_PLATFORM=offscreen"}));
    }
    state.counters["best_ms"] = best * 1e3;
    return best;
}

void BM_BareWindowFirstFrame(benchmark::State& state) {
    bareWindowSeconds = BestFirstFrame(state, BARE_WINDOW_PATH);
}

void BM_KatalogFirstFrame(benchmark::State& state) {
    state.counters["x_bare_window"] =
        BestFirstFrame(state, KATALOG_FIRST_FRAME_PATH) / bareWindowSeconds;
}

constexpr std::int64_t Sizes[] = {10'000, 100'000, 1'000'000, 10'000'000};

void ForSizes(benchmark::internal::Benchmark* benchmark) {
    for (std::int64_t size : Sizes) {
        benchmark->Arg(size);
    }
    benchmark->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_PlainRead)->Apply(ForSizes)->Iterations(10);
BENCHMARK(BM_BareWindowFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_KatalogFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StartUp)->Apply(ForSizes)->Iterations(3);
BENCHMARK(BM_FilterChange)->Apply(ForSizes)->Iterations(6);
BENCHMARK(BM_All)->Apply(ForSizes)->Iterations(3);
BENCHMARK(BM_SelectionChange)->Apply(ForSizes)->Iterations(60);
BENCHMARK_CAPTURE(BM_TableOpen, few, TValues::Few)->Apply(ForSizes)->Iterations(3);
BENCHMARK(BM_TableSort)->Apply(ForSizes)->Iterations(6);
BENCHMARK_CAPTURE(BM_TableFilterChange, few, TValues::Few)->Apply(ForSizes)->Iterations(6);
BENCHMARK_CAPTURE(BM_TableOpen, distinct, TValues::Distinct)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_TableFilterChange, distinct, TValues::Distinct)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);
BENCHMARK(BM_KatalogMemory)
    ->Arg(0)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const auto home = std::filesystem::current_path();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::current_path(home);
    return 0;
}
