// Large catalogues for the benchmarks, written in a temporary folder.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace katalog::bench {

// A temporary folder holding Types.ktl with the given number of records,
// removed when it goes. Names spread over every colour class and every X
// and Y choice of the window.
class BenchCatalogue {
public:
    explicit BenchCatalogue(std::size_t records);
    const std::filesystem::path& Folder() const { return folder_; }
    std::string File() const { return (folder_ / "Types.ktl").string(); }

    ~BenchCatalogue();
    BenchCatalogue(const BenchCatalogue&) = delete;
    BenchCatalogue& operator=(const BenchCatalogue&) = delete;

private:
    std::filesystem::path folder_;
};

// Every action's floor: a plain read of the file in 1 MiB blocks. Returns
// the seconds it took.
double PlainRead(const std::string& file);

// Peak resident memory, in bytes, of a command run to its end.
long PeakMemoryOfCommand(const std::vector<std::string>& arguments, const std::string& folder);

// Wall time, in seconds, of a command run to its end in the folder with its
// output to /dev/null; throws if it fails. The environment gets the extra
// variables ("NAME=value").
double SecondsOfCommand(const std::vector<std::string>& arguments, const std::string& folder,
                        const std::vector<std::string>& environment = {});

}  // namespace katalog::bench
