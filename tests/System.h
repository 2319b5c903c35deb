// What the tests need of the operating system, one file per platform
// (SystemPosix.cpp, SystemWindows.cpp).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace katalog::testing {

// Descriptors (on Windows, handles) the process holds open now.
std::size_t OpenDescriptorCount();
// The threads the process runs now.
std::size_t ThreadCount();

struct TOutcome {
    int Status = -1;
    std::string Out;
    std::string Error;
};

// Runs the program arguments[0] with the rest as its arguments, in the
// directory, with the input given as its standard input; collects its exit
// status and both outputs.
TOutcome RunProgram(const std::vector<std::string>& arguments, const std::string& directory,
                    const std::string& input = {});

// The system's 8-bit code page (Windows' ANSI code page), 0 where the
// system has none.
unsigned SystemCodePage();

// The path written with "/" alone and no drive, as a user may type it.
std::string SlashPath(const std::string& path);

}  // namespace katalog::testing
