// The scan every query reads with, block by block on workers, and the
// parallel room beneath it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#ifdef __linux__
#include <sched.h>
#endif
#endif

#include "AtomicFile.h"
#include "CatalogReader.h"
#include "Fixtures.h"
#include "LargeAllocator.h"
#include "Parallel.h"
#include "ParallelSort.h"
#include "Queries.h"
#include "Record.h"
#include "Scan.h"
#include "TypeTable.h"

namespace katalog {
namespace {

using testing::AppendBytes;
using testing::MakeType;
using testing::OpenDescriptorCount;
using testing::RecordsOf;
using testing::TemporaryDirectory;
using testing::TFailingCalls;
using testing::ThreadCount;

constexpr std::size_t PerBlock = CatalogReader::DefaultBlockSize / RecordSize;
// Blocks enough for a scan that is shared out among workers.
constexpr std::size_t WorkerBlocks = ScanReadAheadFromBlocks;

std::vector<TPanelType> ManyTypes(std::size_t count) {
    std::vector<TPanelType> types;
    for (std::size_t index = 0; index < count; ++index) {
        types.push_back(MakeType("R" + std::to_string(index)));
    }
    return types;
}

// A scan into block states that record each block's names, checking that
// no state is looked into on two threads at once or while it is taken, and
// gathering the names in the order taken.
class TBlockLog {
public:
    struct TState {
        TBlockLog& Log;
        std::vector<std::string> Names;
        bool OnWorker = false;
        std::unique_ptr<std::atomic<int>> Busy = std::make_unique<std::atomic<int>>(0);

        void Record(const unsigned char* record) {
            if (Busy->fetch_add(1) != 0) {
                Log.faults_ += 1;  // looked into on another thread at once
            }
            const std::string name = DecodeText(record, layout::Name);
            if (Log.failOn_ && name == *Log.failOn_) {
                Busy->fetch_sub(1);
                throw std::runtime_error("no good");
            }
            Names.push_back(name);
            OnWorker = OnWorker || std::this_thread::get_id() != Log.caller_;
            Busy->fetch_sub(1);
        }
    };

    TScanEnd Scan(const std::string& file) {
        return ScanCatalogue(
            {file},
            [this] {
                return TState{*this, {}};
            },
            [this](TState& state) {
                if (*state.Busy != 0) {
                    faults_ += 1;  // taken while it was looked into
                }
                names_.insert(names_.end(), state.Names.begin(), state.Names.end());
                (state.OnWorker ? onWorkers_ : onCaller_) += state.Names.size();
                state.Names.clear();
                state.OnWorker = false;
                ++taken_;
                return !onTake_ || onTake_();
            },
            [this](std::size_t records) { records_ = records; });
    }

    std::function<bool()> onTake_;
    // A name whose record fails. Not an empty one: a read that meets the
    // file being cut may give a record of zeros, whose name is empty.
    std::optional<std::string> failOn_;
    std::vector<std::string> names_;
    std::size_t records_ = 0;
    std::size_t taken_ = 0;
    std::size_t onWorkers_ = 0;
    std::size_t onCaller_ = 0;
    std::atomic<int> faults_{0};

private:
    std::thread::id caller_ = std::this_thread::get_id();
};

#ifdef __linux__
// Confines the calling thread, and the threads it starts, to one core.
class TOneCore {
public:
    TOneCore() {
        ::sched_getaffinity(0, sizeof before_, &before_);
        int first = 0;
        while (!CPU_ISSET(first, &before_)) {
            ++first;
        }
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        ::sched_setaffinity(0, sizeof one, &one);
    }
    ~TOneCore() { ::sched_setaffinity(0, sizeof before_, &before_); }
    TOneCore(const TOneCore&) = delete;
    TOneCore& operator=(const TOneCore&) = delete;

private:
    cpu_set_t before_;
};
#endif

TEST(ScanTest, TakesEveryBlockInFileOrderAndReadsAGrownFileToItsEnd) {
    TemporaryDirectory directory;
    const std::string file = directory.File("Types.ktl");
    const std::vector<TPanelType> types = ManyTypes((WorkerBlocks + 3) * PerBlock + 17);
    // With the cores there are, and on one core, where the one worker only
    // reads and this thread looks; the file grows while the workers are
    // ahead, and once they have found its end.
    for (const bool oneCore : {false, true}) {
#ifdef __linux__
        std::optional<TOneCore> confined;
        if (oneCore) {
            confined.emplace();
        }
#else
        if (oneCore) {
            break;
        }
#endif
        for (const bool growEarly : {true, false}) {
            SCOPED_TRACE(std::string(oneCore ? "one core" : "every core") +
                         (growEarly ? ", grown early" : ", grown at the end"));
            WriteCatalogue(file, types);
            AppendBytes(file, std::vector<unsigned char>(100, 'x'));  // a fragment at the end
            TBlockLog log;
            bool grown = false;
            log.onTake_ = [&] {
                if (!grown && (growEarly || log.names_.size() == types.size())) {
                    // The fragment becomes a whole record, of the x bytes and
                    // the rest of grown1, and grown2 follows.
                    std::vector<unsigned char> rest =
                        RecordsOf({MakeType("grown1"), MakeType("grown2")});
                    rest.erase(rest.begin(), rest.begin() + 100);
                    AppendBytes(file, rest);
                    grown = true;
                }
                return true;
            };
            const TScanEnd end = log.Scan(file);
            EXPECT_EQ(log.faults_, 0);
            EXPECT_EQ(log.records_, types.size());
            ASSERT_EQ(log.names_.size(), types.size() + 2);
            for (std::size_t index = 0; index < types.size(); ++index) {
                ASSERT_EQ(log.names_[index], types[index].Name) << index;
            }
            EXPECT_EQ(log.names_.back(), "grown2");
            EXPECT_EQ(end.Records, types.size() + 2);
            EXPECT_EQ(end.TrailingBytes, 0u);
            // The blocks were looked at on the workers where there are two
            // or more, the grown end on this thread.
            if (ScanReaders() >= 2) {
                EXPECT_GT(log.onWorkers_, 0u);
            } else {
                EXPECT_EQ(log.onWorkers_, 0u);
            }
            if (!growEarly) {
                EXPECT_GT(log.onCaller_, 0u);
            }
        }
    }
}

// Looking at a block that takes far longer than reading it (23 ms against
// well under one) gets more readers than the scan starts with, up to all
// it may have. Whether a reader is added is the scan's own measure of the
// time it waits and reads, which a machine busy with other work can upset;
// one scan in three must show it.
TEST(ScanTest, ASlowLookGetsMoreReadersThanAQuickOne) {
    if (ScanReaders() <= ScanReadersAtFirst()) {
        GTEST_SKIP() << "too few cores for more readers than at first";
    }
    TemporaryDirectory directory;
    const std::string file = directory.File("Types.ktl");
    WriteCatalogue(file, ManyTypes((WorkerBlocks + 8) * PerBlock));
    struct TSlowBlock {
        std::mutex& Mutex;
        std::set<std::thread::id>& Threads;
        void Record(const unsigned char*) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(40);
            while (std::chrono::steady_clock::now() < until) {
            }
            std::lock_guard lock(Mutex);
            Threads.insert(std::this_thread::get_id());
        }
    };
    std::vector<std::size_t> seen;
    for (int scan = 0; scan < 3; ++scan) {
        std::mutex mutex;
        std::set<std::thread::id> threads;
        ScanCatalogue(
            {file},
            [&] {
                return TSlowBlock{mutex, threads};
            },
            [](TSlowBlock&) { return true; });
        seen.push_back(threads.size());
        if (threads.size() > ScanReadersAtFirst()) {
            break;
        }
    }
    EXPECT_GT(seen.back(), ScanReadersAtFirst()) << "readers seen in each scan: " << [&] {
        std::string list;
        for (const std::size_t count : seen) {
            list += (list.empty() ? "" : ", ") + std::to_string(count);
        }
        return list;
    }();
}

TEST(ScanTest, AFileCutShortEndsTheScan) {
    TemporaryDirectory directory;
    const std::string file = directory.File("Types.ktl");
    const std::size_t blocks = WorkerBlocks + 4;
    WriteCatalogue(file, ManyTypes(blocks * PerBlock));
    TBlockLog log;
    log.onTake_ = [&] {
        if (log.taken_ == 1) {
            std::filesystem::resize_file(file, PerBlock * RecordSize + 100);
        }
        return true;
    };
    const TScanEnd end = log.Scan(file);
    // What was read ahead before the cut, at most a few blocks, and no more.
    EXPECT_GE(end.Records, PerBlock);
    EXPECT_LT(end.Records, blocks * PerBlock);
    EXPECT_EQ(log.names_.size(), end.Records);
    EXPECT_EQ(log.faults_, 0);
}

TEST(ScanTest, StopsWhenTakeSaysSoAndFailsWithAFailingLookOrRead) {
    TemporaryDirectory directory;
    const std::string file = directory.File("Types.ktl");
    const std::size_t before = OpenDescriptorCount();
    // Read ahead on workers, and small enough for this thread alone.
    for (const std::size_t blocks : {WorkerBlocks + 1, std::size_t{3}}) {
        SCOPED_TRACE(std::to_string(blocks) + " blocks");
        WriteCatalogue(file, ManyTypes(blocks * PerBlock));
        TBlockLog log;
        log.onTake_ = [&log] { return log.taken_ < 2; };
        log.Scan(file);
        EXPECT_EQ(log.taken_, 2u);
        EXPECT_EQ(log.names_.size(), 2 * PerBlock);
        EXPECT_EQ(log.faults_, 0);

        // A look that fails on the record named bad fails the scan with its
        // reason, after the blocks before it were taken.
        const std::string bad = "R" + std::to_string(2 * PerBlock + 5);
        TBlockLog failing;
        failing.failOn_ = bad;
        try {
            failing.Scan(file);
            ADD_FAILURE() << "the scan did not fail";
        } catch (const TCatalogueError& error) {
            EXPECT_EQ(std::string(error.what()), file + ": no good");
        }
        EXPECT_EQ(failing.taken_, 2u);

        // A read that fails part way fails the scan, naming the file.
        TFailingCalls reads(TFailingCalls::TCall::ReadAt, 2);
        TBlockLog reading;
        try {
            reading.Scan(file);
            ADD_FAILURE() << "the scan did not fail";
        } catch (const TCatalogueError& error) {
            EXPECT_EQ(std::string(error.what()), file + ": " + TFailingCalls::Reason);
        }
        EXPECT_LE(reading.taken_, 2u);
    }
    EXPECT_EQ(OpenDescriptorCount(), before);
}

// What the queries find over a catalogue scanned on workers, against a
// plain read record by record and the rules of the criteria as they stand.
TEST(ScanTest, QueriesFindWhatARecordByRecordReadFinds) {
    TemporaryDirectory directory;
    const std::string file = directory.File("Types.ktl");
    std::vector<TPanelType> types;
    const char* const classes[] = {"R", "RH", "C", "CH", "F", "\u010C", "FH", "rc"};
    for (std::size_t index = 0; index < (WorkerBlocks + 2) * PerBlock; ++index) {
        types.push_back(MakeType(classes[index % 8] + std::to_string(index % 977),
                                 index % 3 == 0 ? 96 : 80, index % 5 == 0 ? 20 : 16));
    }
    // The same name twice, far apart, each with its own width.
    types[5 * PerBlock + 3].Name = "twice";
    types[5 * PerBlock + 3].Width = 111;
    types[20 * PerBlock].Name = "twice";
    types[20 * PerBlock].Width = 222;

    const auto meets = [](const SearchCriteria& criteria, const TPanelType& type) {
        return (criteria.ColorCode.empty() ||
                type.Name.find(criteria.ColorCode) != std::string::npos) &&
               (criteria.Brightness.empty() ||
                (type.Name.find('H') != std::string::npos ? "HIGH" : "LOW") ==
                    criteria.Brightness) &&
               (criteria.XPointsFilter == 0 || criteria.XPointsFilter == type.XPoints) &&
               (criteria.YPointsFilter == 0 || criteria.YPointsFilter == type.YPoints);
    };
    for (const std::size_t count : {types.size(), std::size_t{40}}) {
        SCOPED_TRACE(std::to_string(count) + " types");
        WriteCatalogue(file, std::vector<TPanelType>(types.begin(), types.begin() + count));
        std::vector<TPanelType> read;
        CatalogReader reader;
        reader.Open({file});
        while (!reader.AtEnd()) {
            read.push_back(reader.ReadNext());
        }
        for (const SearchCriteria& criteria :
             {SearchCriteria{}, SearchCriteria{"R", "LOW", 0, 0}, SearchCriteria{"", "", 96, 20},
              SearchCriteria{"\u010C", "", 0, 16}, SearchCriteria{"C", "HIGH", 96, 0},
              SearchCriteria{"FH", "HIGH", 0, 0}}) {
            SCOPED_TRACE(criteria.ColorCode + criteria.Brightness);
            std::vector<std::string> expected;
            for (const TPanelType& type : read) {
                if (meets(criteria, type)) {
                    expected.push_back(type.Name);
                }
            }
            ASSERT_FALSE(expected.empty());
            TNameList found;
            SearchTypes({file}, criteria, found);
            EXPECT_EQ(found.Names, expected);
        }
        TNameList all;
        LoadAllTypes({file}, all);
        EXPECT_EQ(all.Names.size(), count);

        const TFacetCounts facets = CountFacets({file});
        for (std::size_t choice = 0; choice < ColorChoices.size(); ++choice) {
            const SearchCriteria criteria{std::string(ColorChoices[choice].ColorCode),
                                          std::string(ColorChoices[choice].Brightness), 0, 0};
            EXPECT_EQ(facets.Color[choice],
                      std::count_if(read.begin(), read.end(),
                                    [&](const TPanelType& type) { return meets(criteria, type); }));
        }
        for (std::size_t choice = 0; choice < XPointsChoices.size(); ++choice) {
            EXPECT_EQ(facets.XPoints[choice],
                      std::count_if(read.begin(), read.end(), [&](const TPanelType& type) {
                          return type.XPoints == XPointsChoices[choice];
                      }));
        }
        for (std::size_t choice = 0; choice < YPointsChoices.size(); ++choice) {
            EXPECT_EQ(facets.YPoints[choice],
                      std::count_if(read.begin(), read.end(), [&](const TPanelType& type) {
                          return type.YPoints == YPointsChoices[choice];
                      }));
        }
    }
    WriteCatalogue(file, types);
    ASSERT_TRUE(FindFirstType({file}, "twice"));
    EXPECT_EQ(FindFirstType({file}, "twice")->Width, 111);
    EXPECT_EQ(FindFirstType({file}, types.back().Name)->Name, types.back().Name);
    EXPECT_FALSE(FindFirstType({file}, "nowhere"));
    EXPECT_TRUE(HoldsAnyRecord({file}));
}

// A pipe named as a file, as /proc gives one: POSIX alone.
#ifndef _WIN32
TEST(ScanTest, ReadsACatalogueFromAPipe) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::vector<unsigned char> bytes = RecordsOf({MakeType("R1"), MakeType("C2")});
    ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(ends[1]);
    TNameList names;
    LoadAllTypes({"/proc/self/fd/" + std::to_string(ends[0])}, names);
    ::close(ends[0]);
    EXPECT_EQ(names.Names, (std::vector<std::string>{"R1", "C2"}));
}
#endif

#ifdef __linux__
// A process confined to fewer cores than the machine has splits its work
// over those it has.
TEST(ParallelTest, WorkersAreTheCoresTheProcessMayRunOn) {
    cpu_set_t allowed;
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    const auto cores = static_cast<std::size_t>(CPU_COUNT(&allowed));
    EXPECT_EQ(platform::Cores(), cores);
    EXPECT_EQ(Workers(), cores);
    EXPECT_EQ(ScanReaders(), cores == 2 ? 2 : std::max<std::size_t>(cores, 2) - 1);
    TOneCore confined;
    EXPECT_EQ(platform::Cores(), 1u);
    EXPECT_EQ(Workers(), 1u);
    EXPECT_EQ(ScanReaders(), 1u);
}
#endif

TEST(ParallelTest, ParallelForRunsEveryIndexOnceAndPassesTheFirstFailureOn) {
    for (const std::size_t count : {0, 1, 5, 40}) {
        std::vector<std::atomic<int>> runs(count);
        ParallelFor(count, [&runs](std::size_t index) { ++runs[index]; });
        for (const std::atomic<int>& run : runs) {
            EXPECT_EQ(run, 1);
        }
    }
    std::atomic<int> ran{0};
    EXPECT_THROW(ParallelFor(8,
                             [&ran](std::size_t index) {
                                 ++ran;
                                 if (index % 3 == 1) {
                                     throw std::runtime_error("worker failed");
                                 }
                             }),
                 std::runtime_error);
    EXPECT_EQ(ran, 8);  // the others ran to their end all the same
}

// However many tasks a call has, and however many calls there are, the
// pool keeps a thread for each worker but the caller's: the process runs
// no more after a listing of the table than before, beside those.
TEST(ParallelTest, ThePoolKeepsAThreadAWorker) {
    std::atomic<int> ran{0};
    ParallelFor(4 * Workers() + 40, [&ran](std::size_t) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++ran;
    });
    EXPECT_EQ(ran, static_cast<int>(4 * Workers() + 40));
    TemporaryDirectory directory;
    std::vector<TPanelType> types;
    for (int index = 0; index < 40'000; ++index) {
        types.push_back(MakeType("R" + std::to_string(index), 80 + index % 4, 16));
    }
    WriteCatalogue(directory.File("Types.ktl"), types);
    const TTypeTable table(TCatalogue{directory.File("Types.ktl")});
    EXPECT_EQ(table.List({}, TTableSort{1, true}).Records.size(), types.size());
    // The main thread and the pool's; a few more the system or a sanitizer
    // may run of its own.
    EXPECT_LE(ThreadCount(), Workers() + 3);
}

TEST(ParallelTest, RangesCoverEveryIndexOnceAndReduceInTheirOrder) {
    for (const std::size_t count : {0, 1, 999, 100000}) {
        SCOPED_TRACE(std::to_string(count) + " items");
        std::vector<std::atomic<int>> runs(count);
        std::atomic<int> shortRanges{0};
        ParallelForRanges(count, 1000, [&](std::size_t first, std::size_t last) {
            shortRanges += last - first < std::min<std::size_t>(count, 1000);
            for (std::size_t index = first; index < last; ++index) {
                ++runs[index];
            }
        });
        EXPECT_EQ(shortRanges, 0);
        EXPECT_TRUE(
            std::all_of(runs.begin(), runs.end(), [](const auto& run) { return run == 1; }));
        // Each range gives its bounds; in their order they join up.
        const std::vector<std::size_t> bounds = ParallelTransformReduce(
            count, 1000, std::vector<std::size_t>{0},
            [](std::size_t first, std::size_t last) {
                return std::vector<std::size_t>{first, last};
            },
            [](std::vector<std::size_t> all, std::vector<std::size_t> range) {
                EXPECT_EQ(range[0], all.back());
                all.push_back(range[1]);
                return all;
            });
        EXPECT_EQ(bounds.back(), count);
    }
}

// The worker threads are shared: by calls from several threads at once and
// by calls from within a work, none of which may wait for the others; and
// work(0) runs on the calling thread.
TEST(ParallelTest, ParallelForCallsShareTheWorkersFromAnyThread) {
    std::vector<std::thread> callers;
    std::atomic<int> wrongThread{0};
    std::vector<std::atomic<int>> runs(4 * 16 * 16);
    for (std::size_t caller = 0; caller < 4; ++caller) {
        callers.emplace_back([&, caller] {
            const std::thread::id self = std::this_thread::get_id();
            ParallelFor(16, [&](std::size_t outer) {
                if (outer == 0 && std::this_thread::get_id() != self) {
                    ++wrongThread;
                }
                ParallelFor(16,
                            [&](std::size_t inner) { ++runs[(caller * 16 + outer) * 16 + inner]; });
            });
        });
    }
    for (std::thread& caller : callers) {
        caller.join();
    }
    EXPECT_EQ(wrongThread, 0);
    for (const std::atomic<int>& run : runs) {
        EXPECT_EQ(run, 1);
    }
}

TEST(ParallelTest, SortsAsStdSortWhateverTheWorkers) {
    std::mt19937 random(7);
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{1000},
                                    3 * ParallelSortMinimumRange + 7, std::size_t{300000}}) {
        std::vector<std::pair<int, std::size_t>> items;
        for (std::size_t index = 0; index < count; ++index) {
            items.emplace_back(static_cast<int>(random() % 5000), index);  // many equal keys
        }
        std::vector<std::pair<int, std::size_t>> expected = items;
        std::sort(expected.begin(), expected.end());
        for (const std::size_t workers : {1, 2, 3, 7, 16}) {
            SCOPED_TRACE(std::to_string(count) + " items, " + std::to_string(workers) + " workers");
            std::vector<std::pair<int, std::size_t>> sorted = items;
            ParallelSort(sorted, std::less<>(), workers);
            EXPECT_EQ(sorted, expected);
        }
    }
}

// A large buffer has its pages touched when it is made, within its bounds
// (AddressSanitizer sees any write past them), and holds what is put in.
TEST(ParallelTest, ALargeBufferIsTouchedWithinItsBoundsAndKeepsItsItems) {
    for (const std::size_t bytes : {ParallelTouchFromBytes, ParallelTouchFromBytes + 4097}) {
        TLargeVector<unsigned char> items;
        items.resize(bytes);
        for (std::size_t index = 0; index < bytes; index += 999) {
            items[index] = static_cast<unsigned char>(index);
        }
        items.push_back(7);  // grows into a new block, the old items moved
        for (std::size_t index = 0; index < bytes; index += 999) {
            ASSERT_EQ(items[index], static_cast<unsigned char>(index));
        }
        EXPECT_EQ(items.back(), 7);
    }
    TLargeString text;
    text.reserve(ParallelTouchFromBytes + 1);
    text.append("Späť");
    EXPECT_EQ(std::string_view(text), "Späť");
}

}  // namespace
}  // namespace katalog
