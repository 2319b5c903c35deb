// Linux, macOS and the other POSIX systems.
#include <fcntl.h>
#include <iconv.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <system_error>
#include <thread>

#include "Platform.h"

namespace katalog::platform {
namespace {

std::string ErrorText(int error) { return std::generic_category().message(error); }

constexpr const char* DeviceReason = "Is a device";

// There is no system-wide 8-bit code page here; the catalogue's texts are
// Slovak, so Central European it is.
constexpr const char* CodePageIconvName = "WINDOWS-1250";

}  // namespace

NativeFile NoFile() { return -1; }

namespace {

// A file just opened for reading, if it is one a catalogue can be read
// from: a directory opens here but fails at the first read, and a device
// gives bytes without end; say what each is. Only a regular file's size
// can be told.
NativeFile Opened(int file, long long& size, std::string& reason) {
    struct stat status {};
    if (::fstat(file, &status) != 0) {
        reason = ErrorText(errno);
    } else if (S_ISDIR(status.st_mode)) {
        reason = ErrorText(EISDIR);
    } else if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) {
        reason = DeviceReason;
    } else {
        size = S_ISREG(status.st_mode) ? static_cast<long long>(status.st_size) : -1;
        return file;
    }
    ::close(file);
    return NoFile();
}

}  // namespace

NativeFile NativeOpenForReading(const std::string& name, long long& size, std::string& reason) {
    int file = -1;
    do {
        file = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    } while (file < 0 && errno == EINTR);
    if (file < 0) {
        reason = ErrorText(errno);
        return NoFile();
    }
    return Opened(file, size, reason);
}

NativeFile NativeOpenStandardInput(std::string& reason) {
    const int file = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (file < 0) {
        reason = ErrorText(errno);
        return NoFile();
    }
    long long size = -1;
    return Opened(file, size, reason);
}

NativeFile StandardOutput() { return STDOUT_FILENO; }

bool NativeStampOf(const std::string& name, TFileStamp& stamp) {
    struct stat status {};
    if (::stat(name.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    stamp.Device = static_cast<unsigned long long>(status.st_dev);
    stamp.File = static_cast<unsigned long long>(status.st_ino);
    stamp.Size = static_cast<unsigned long long>(status.st_size);
    stamp.Written =
        static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec;
    return true;
}

NativeFile NativeCreateExclusive(const std::string& name, std::string& reason) {
    const int file = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file < 0) {
        reason = ErrorText(errno);
    }
    return file;
}

long long NativeReadAt(NativeFile file, unsigned long long offset, unsigned char* target,
                       std::size_t size, std::string& reason) {
    for (;;) {
        ssize_t count = ::pread(file, target, size, static_cast<off_t>(offset));
        if (count < 0 && errno == ESPIPE) {
            // A pipe has no positions; its one reader takes it in order.
            count = ::read(file, target, size);
        }
        if (count >= 0) {
            return count;
        }
        if (errno != EINTR) {
            reason = ErrorText(errno);
            return -1;
        }
    }
}

bool NativeWriteAll(NativeFile file, const unsigned char* source, std::size_t size,
                    std::string& reason) {
    while (size > 0) {
        const ssize_t count = ::write(file, source, size);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            reason = ErrorText(errno);
            return false;
        }
        source += count;
        size -= static_cast<std::size_t>(count);
    }
    return true;
}

bool NativeSyncFile(NativeFile file, std::string& reason) {
    if (::fsync(file) != 0) {
        reason = ErrorText(errno);
        return false;
    }
    return true;
}

void StartSyncing([[maybe_unused]] NativeFile file, [[maybe_unused]] unsigned long long offset,
                  [[maybe_unused]] unsigned long long size) {
#ifdef __linux__
    // Only a request: where it fails, SyncFile does the whole work.
    ::sync_file_range(file, static_cast<off_t>(offset), static_cast<off_t>(size),
                      SYNC_FILE_RANGE_WRITE);
#endif
}

void CloseFile(NativeFile file) { ::close(file); }

void KeepOwnerAndMode(NativeFile file, const std::string& original) {
    struct stat status {};
    if (::stat(original.c_str(), &status) != 0) {
        return;
    }
    // The owner first: a change of owner may clear the set-user bits.
    if (::fchown(file, status.st_uid, status.st_gid) != 0) {
        [[maybe_unused]] const int groupOnly =
            ::fchown(file, static_cast<uid_t>(-1), status.st_gid);
    }
    ::fchmod(file, status.st_mode & 07777);
}

namespace {

// The name, where the handler can read it without a lock or an allocation.
char interruptRemoves[4096];
volatile std::sig_atomic_t interruptArmed = 0;

extern "C" void RemoveAndEnd(int signal) {
    if (interruptArmed != 0) {
        ::unlink(interruptRemoves);
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

void RemoveOnInterrupt(const std::string& name) {
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_handler = RemoveAndEnd;
        sigemptyset(&action.sa_mask);
        // Beside the interrupts: a reader of the output that went away, and
        // the file size limit reached.
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) {
            ::sigaction(signal, &action, nullptr);
        }
        return true;
    }();
    (void)installed;
    interruptArmed = 0;
    if (!name.empty() && name.size() < sizeof interruptRemoves) {
        std::copy(name.begin(), name.end(), interruptRemoves);
        interruptRemoves[name.size()] = '\0';
        interruptArmed = 1;
    }
}

bool NativeMoveIntoPlace(const std::string& source, const std::string& target,
                         std::string& reason) {
    if (std::rename(source.c_str(), target.c_str()) != 0) {
        reason = ErrorText(errno);
        return false;
    }
    return true;
}

namespace {

TByteCharacters IconvCharacters(const char* codePage) {
    TByteCharacters characters;
    iconv_t converter = iconv_open("UTF-32LE", codePage);
    for (unsigned value = 0; value < characters.size(); ++value) {
        const auto byte = static_cast<unsigned char>(value);
        characters[value] = byte < 0x80 ? byte : U'\uFFFD';
        if (converter == reinterpret_cast<iconv_t>(-1)) {
            continue;
        }
        iconv(converter, nullptr, nullptr, nullptr, nullptr);  // from the initial state
        char source = static_cast<char>(byte);
        unsigned char target[8] = {};
        char* in = &source;
        std::size_t inLeft = 1;
        char* out = reinterpret_cast<char*>(target);
        std::size_t outLeft = sizeof target;
        const std::size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
        characters[value] =
            result == static_cast<std::size_t>(-1) || sizeof target - outLeft != 4
                ? U'\uFFFD'
                : static_cast<char32_t>(target[0] | (target[1] << 8) | (target[2] << 16) |
                                        (static_cast<std::uint32_t>(target[3]) << 24));
    }
    if (converter != reinterpret_cast<iconv_t>(-1)) {
        iconv_close(converter);
    }
    return characters;
}

}  // namespace

TByteCharacters CodePageCharacters() { return IconvCharacters(CodePageIconvName); }

TByteCharacters Windows1250Characters() { return IconvCharacters("WINDOWS-1250"); }

std::string CodePageName() { return "Windows-1250"; }

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

unsigned Cores() {
#ifdef __linux__
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0) {
        return static_cast<unsigned>(CPU_COUNT(&allowed));
    }
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

void FitMemoryToItsCap() {
#if defined(__GLIBC__)
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return;
    }
    // An arena for each 256 MiB of the cap, a quarter in reserves.
    constexpr rlim_t Arena = rlim_t{256} << 20;
    ::mallopt(M_ARENA_MAX, static_cast<int>(std::clamp<rlim_t>(limit.rlim_cur / Arena, 1, 8)));
#endif
}

}  // namespace katalog::platform
