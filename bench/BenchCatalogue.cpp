/*
 * Writes catalogues of generated panel records and gives the benchmarks their ways of timing and
 * measuring. The constructor chooses a cached or a temporary folder and fills it through an atomic
 * writer, unless a cached file of the expected size is already there; the destructor removes just
 * the temporary kind. The functions after the class do not depend on it: one times a read inside
 * this process, the other two fork, run a command in a given folder and throw unless it exits with
 * an accepted status.
 */
#include "BenchCatalogue.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <vector>

#include "AtomicFile.h"
#include "SamplePanel.h"

namespace katalog::bench {

namespace {

// An empty XDG_CACHE_HOME counts as unset. With HOME unset too, the folder is
// /tmp/.cache/katalog/bench.
std::filesystem::path CacheFolder() {
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && *cache != '\0') {
        return std::filesystem::path(cache) / "katalog" / "bench";
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home != nullptr ? home : "/tmp") / ".cache" / "katalog" / "bench";
}

}  // namespace

TBenchCatalogue::TBenchCatalogue(std::size_t records, TPlace place, TValues values) {
    if (place == TPlace::Cached) {
        // Set before the early return below, since the destructor runs for a reused catalogue as
        // well and must leave its folder alone.
        kept_ = true;
        // Both kinds of values give files of equal size, so the size check cannot tell them apart;
        // the folder's name does, as in panels-1000 and panels-1000-distinct.
        folder_ = CacheFolder() / ("panels-" + std::to_string(records) +
                                   (values == TValues::Distinct ? "-distinct" : ""));
        std::filesystem::create_directories(folder_);
        std::error_code error;
        // A missing file sets the error and falls through to the writing. Just the size is
        // compared, so after a change to the generated values the cached folder has to be deleted.
        if (std::filesystem::file_size(File(), error) == records * RecordSize && !error) {
            return;  // written by an earlier run, whole: the writer replaces it only when done
        }
    } else {
        std::random_device random;
        folder_ = std::filesystem::temp_directory_path() /
                  ("katalog-bench-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(folder_);
    }

    // FCI holds both letters tested below and gets 7 colours because F is looked for first; CR
    // gets 2 and RH gets 1.
    static const char* const classes[] = {"R", "RH", "C", "CH", "F", "FH", "RI", "CR", "FCI"};
    static const int xs[] = {80, 96, 112, 144};
    static const int ys[] = {8, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150};
    // The fixed seed repeats the same draws in each run of a build. A record takes four draws, so
    // one more would change all the records after it.
    std::mt19937 generator(12345);
    TAtomicFile writer(File());
    for (std::size_t index = 0; index < records; ++index) {
        const int x = xs[generator() % 4];
        const int y = ys[generator() % 16];
        // For example RH96x20-4711. The last number is drawn, not counted, so names can repeat.
        const std::string name = std::string(classes[generator() % 9]) + std::to_string(x) + "x" +
                                 std::to_string(y) + "-" + std::to_string(generator() % 1000000);
        TPanelType type = testing::MakeType(name, x, y);
        // As many colours as the name's letters give, as a maker's would.
        type.NumberOfColors = name.find('F') != std::string::npos   ? 7
                              : name.find('C') != std::string::npos ? 2
                                                                    : 1;
        // The index makes these texts differ between records. Nothing is drawn here, so the names
        // are those of the catalogue with few values.
        if (values == TValues::Distinct) {
            const std::string own = std::to_string(index);
            type.LEDPoint = "2-" + own;
            type.Luminous = "800-" + own;
            type.Programing = "RS 485, PC software " + own;
            type.SourceForPanel = "12 V DC " + own;
            type.SourceForAdapter = "230 V AC / 12 V DC, " + own + " W";
            type.Cover = "aluminium " + own;
        }
        writer.Append(EncodeRecord(type));
    }
    writer.Commit();
}

TBenchCatalogue::~TBenchCatalogue() {
    if (kept_) {
        return;
    }
    // The error code keeps a failed removal from throwing out of the destructor, which would end
    // the program.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

namespace {
volatile std::size_t plainReadBytes = 0;
}  // namespace

// The time covers opening, allocating the block and closing as well as reading.
double PlainRead(const std::string& file) {
    const auto start = std::chrono::steady_clock::now();
    const int descriptor = ::open(file.c_str(), O_RDONLY);
    std::vector<char> block(1 << 20);
    std::size_t total = 0;
    for (ssize_t count; (count = ::read(descriptor, block.data(), block.size())) > 0;) {
        total += static_cast<std::size_t>(count);
    }
    ::close(descriptor);
    plainReadBytes = total;  // kept, so the reads cannot be left out
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long PeakMemoryOfCommand(const std::vector<std::string>& arguments, const std::string& folder,
                         int mostStatus) {
    // The pointers lead into the caller's strings, which must stay unchanged until the exec; execv
    // needs the null pointer at the end.
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        // A successful execv does not return, so status 127 means that the folder, the redirection
        // or the start failed. The path is used as given, without a search of PATH.
        if (::chdir(folder.c_str()) == 0 && std::freopen("/dev/null", "w", stdout) != nullptr) {
            ::execv(argv[0], argv.data());
        }
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    // A failed fork is tested first, as wait4 given -1 would wait for any child. Death by a signal
    // also throws; with mostStatus 1, statuses 0 and 1 pass and 2 throws.
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) > mostStatus) {
        throw std::runtime_error("the command failed: " + arguments.front());
    }
    // Linux gives ru_maxrss in units of 1024 bytes.
    return usage.ru_maxrss * 1024L;
}

double SecondsOfCommand(const std::vector<std::string>& arguments, const std::string& folder,
                        const std::vector<std::string>& environment, int mostStatus) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    // Started before the fork, so the time includes making the process, loading the program and
    // its exit.
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        // Set in the child alone, leaving this process's environment as it was for later commands.
        for (const std::string& variable : environment) {
            ::putenv(const_cast<char*>(variable.c_str()));
        }
        if (::chdir(folder.c_str()) == 0 && std::freopen("/dev/null", "w", stdout) != nullptr) {
            ::execv(argv[0], argv.data());
        }
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) > mostStatus) {
        throw std::runtime_error("the command failed: " + arguments.front());
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace katalog::bench
