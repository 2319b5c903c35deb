// Small catalogue files for the tests, written with the catalogue writer or
// byte by byte where a test needs bytes the writer never makes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AtomicFile.h"
#include "PanelType.h"
#include "Platform.h"
#include "Record.h"
#include "SamplePanel.h"
#include "System.h"

namespace katalog::testing {

// A fresh directory, removed with everything in it at the end of the test.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // UTF-8, as every name in the program.
    std::string File(const std::string& name) const;

private:
    std::filesystem::path path_;
};

using katalog::PathOf;
using katalog::Utf8Name;

std::vector<unsigned char> ReadBytes(const std::string& fileName);
void WriteBytes(const std::string& fileName, const std::vector<unsigned char>& bytes);
void AppendBytes(const std::string& fileName, const std::vector<unsigned char>& bytes);
std::vector<unsigned char> RecordsOf(const std::vector<TPanelType>& types);

// Makes one kind of system call fail for the test's duration, on every
// platform alike: the first `succeeding` calls of that kind go through,
// every later one fails with "Input/output error" (for ReadAt and Write,
// the reads and writes of the first `succeeding` calls are made). The
// others stay as they are.
class TFailingCalls {
public:
    enum class TCall { Open, StandardInput, ReadAt, Create, Write, Sync, Rename, Stamp };
    static constexpr const char* Reason = "Input/output error";

    explicit TFailingCalls(TCall call, int succeeding = 0);
    ~TFailingCalls();
    TFailingCalls(const TFailingCalls&) = delete;
    TFailingCalls& operator=(const TFailingCalls&) = delete;

private:
    platform::TSystemCalls previous_;
};

}  // namespace katalog::testing
