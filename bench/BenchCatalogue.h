// Large catalogues for the benchmarks, written in a temporary folder.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace katalog::bench {

// A folder holding Types.ktl with the given number of records. Names
// spread over every colour class and every X and Y choice of the window.
// A temporary folder is removed when it goes; a cached one, for catalogues
// that take long to write (10,000,000 records, 4.5 GB), is kept in the
// user's cache folder (XDG_CACHE_HOME, else ~/.cache) and written only
// where it is not there yet.
//
// The values are few (each a function of the points, as in a maker's
// range) or, for the table's worst case, each record's texts its own: a
// distinct LED, luminous, programming, sources and cover in every record.
class TBenchCatalogue {
public:
    enum class TPlace { Temporary, Cached };
    enum class TValues { Few, Distinct };
    explicit TBenchCatalogue(std::size_t records, TPlace place = TPlace::Temporary,
                             TValues values = TValues::Few);
    const std::filesystem::path& Folder() const { return folder_; }
    std::string File() const { return (folder_ / "Types.ktl").string(); }

    ~TBenchCatalogue();
    TBenchCatalogue(const TBenchCatalogue&) = delete;
    TBenchCatalogue& operator=(const TBenchCatalogue&) = delete;

private:
    std::filesystem::path folder_;
    bool kept_ = false;
};

// Every action's floor: a plain read of the file in 1 MiB blocks. Returns
// the seconds it took.
double PlainRead(const std::string& file);

// Peak resident memory, in bytes, of a command run to its end; a status
// above mostStatus is a failure.
long PeakMemoryOfCommand(const std::vector<std::string>& arguments, const std::string& folder,
                         int mostStatus = 0);

// Wall time, in seconds, of a command run to its end in the folder with its
// output to /dev/null; throws if it fails (a status above mostStatus). The
// environment gets the extra variables ("NAME=value").
double SecondsOfCommand(const std::vector<std::string>& arguments, const std::string& folder,
                        const std::vector<std::string>& environment = {}, int mostStatus = 0);

}  // namespace katalog::bench
