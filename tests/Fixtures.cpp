/*
 * Gives tests directories and files of their own, and makes chosen system calls fail on demand.
 * The byte helpers read and write whole files in binary, so a test can compare or damage a
 * catalogue byte by byte. Failures work by swapping one entry of the table that
 * platform::SystemCalls() returns; the swapped entry counts down a shared counter and passes calls
 * on to the native table until the count is used up. The table and the counter are global to the
 * process, so one TFailingCalls should live at a time.
 */
#include "Fixtures.h"

#include <atomic>
#include <random>
#include <stdexcept>

namespace katalog::testing {

TemporaryDirectory::TemporaryDirectory() {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = std::filesystem::temp_directory_path() /
                         ("katalog-test-" + std::to_string(random()) + std::to_string(random()));
        // False means that the name is already taken, so another random one is tried; other errors
        // throw from here at once.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary directory");
}

TemporaryDirectory::~TemporaryDirectory() {
    std::error_code ignored;
    // A test may have taken the owner's rights away from the directory, which would keep its
    // entries from being removed. Both calls take an error code because a destructor must not
    // throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string TemporaryDirectory::File(const std::string& name) const {
    return Utf8Name(path_ / PathOf(name));
}

// A file that cannot be opened gives an empty vector, just as an empty file does.
std::vector<unsigned char> ReadBytes(const std::string& fileName) {
    std::ifstream in(PathOf(fileName), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& fileName, const std::vector<unsigned char>& bytes) {
    std::ofstream out(PathOf(fileName), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void AppendBytes(const std::string& fileName, const std::vector<unsigned char>& bytes) {
    std::ofstream out(PathOf(fileName), std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The records follow one another in the order of the types, with nothing before or between them.
std::vector<unsigned char> RecordsOf(const std::vector<TPanelType>& types) {
    std::vector<unsigned char> bytes;
    for (const TPanelType& type : types) {
        const TRecordBytes record = EncodeRecord(type);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

namespace {

// The replacement calls capture nothing, so their count is kept here.
std::atomic<int> succeedingCalls{0};

// True when this call is to fail, setting the reason.
bool Fails(std::string& reason) {
    // fetch_sub returns the value before the subtraction: from 2, the calls see 2, 1 and 0, so two
    // succeed and the third fails, as do those after it.
    if (succeedingCalls.fetch_sub(1) > 0) {
        return false;
    }
    reason = TFailingCalls::Reason;
    return true;
}

}  // namespace

// The whole table is copied before the body changes an entry, so the destructor can put it back.
TFailingCalls::TFailingCalls(TCall call, int succeeding) : previous_(platform::SystemCalls()) {
    succeedingCalls = succeeding;
    platform::TSystemCalls& calls = platform::SystemCalls();
    switch (call) {
        case TCall::Open:
            calls.OpenForReading = [](const std::string& name, long long& size,
                                      std::string& reason) {
                return Fails(reason)
                           ? platform::NoFile()
                           : platform::NativeSystemCalls().OpenForReading(name, size, reason);
            };
            break;
        case TCall::StandardInput:
            calls.OpenStandardInput = [](std::string& reason) {
                return Fails(reason) ? platform::NoFile()
                                     : platform::NativeSystemCalls().OpenStandardInput(reason);
            };
            break;
        case TCall::Create:
            calls.CreateExclusive = [](const std::string& name, std::string& reason) {
                return Fails(reason) ? platform::NoFile()
                                     : platform::NativeSystemCalls().CreateExclusive(name, reason);
            };
            break;
        case TCall::Sync:
            calls.SyncFile = [](platform::NativeFile file, std::string& reason) {
                // Fails comes first, so a failing call never reaches the native one.
                return !Fails(reason) && platform::NativeSystemCalls().SyncFile(file, reason);
            };
            break;
        case TCall::Stamp:
            calls.StampOf = [](const std::string& name, platform::TFileStamp& stamp) {
                // StampOf reports no reason, so the text that Fails sets is dropped.
                std::string reason;
                return !Fails(reason) && platform::NativeSystemCalls().StampOf(name, stamp);
            };
            break;
        case TCall::ReadAt:
            calls.ReadAt = [](platform::NativeFile file, unsigned long long offset,
                              unsigned char* target, std::size_t size, std::string& reason) {
                return Fails(reason) ? -1LL
                                     : platform::NativeSystemCalls().ReadAt(file, offset, target,
                                                                            size, reason);
            };
            break;
        case TCall::Write:
            calls.WriteAll = [](platform::NativeFile file, const unsigned char* source,
                                std::size_t size, std::string& reason) {
                return !Fails(reason) &&
                       platform::NativeSystemCalls().WriteAll(file, source, size, reason);
            };
            break;
        case TCall::Rename:
            calls.MoveIntoPlace = [](const std::string& source, const std::string& target,
                                     std::string& reason) {
                return !Fails(reason) &&
                       platform::NativeSystemCalls().MoveIntoPlace(source, target, reason);
            };
            break;
    }
}

TFailingCalls::~TFailingCalls() { platform::SystemCalls() = previous_; }

}  // namespace katalog::testing
