// The operating system beneath the catalogue module: files, the 8-bit code
// page and the cores. Each platform has one file of its own behind these
// functions (PlatformPosix.cpp, PlatformWindows.cpp); nothing else in the
// module asks which platform it runs on.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace katalog::platform {

#ifdef _WIN32
using NativeFile = void*;
#else
using NativeFile = int;
#endif

// The handle no file has.
NativeFile NoFile();

// What tells one state of a file from another: the file itself (a file put
// in its place by a rename is another), its size and its time of writing.
struct TFileStamp {
    unsigned long long Device = 0;
    unsigned long long File = 0;
    unsigned long long Size = 0;
    long long Written = 0;  // in the system's own units
    bool operator==(const TFileStamp&) const = default;
};

// Names are UTF-8. Each call returns NoFile() or false on failure and then
// sets reason to the operating system's reason, worded alike on every
// platform ("No such file or directory", "Is a directory", ...).
//
// Every call that can fail goes through one table, by name, so that a test
// can put a failing call in the place of any of them, the same way on
// every platform.
struct TSystemCalls {
    // Read access only; others may read, write, rename or delete the file
    // meanwhile, so a maker can replace a catalogue that someone is
    // browsing. Sets size to the file's size at opening, or -1 when it
    // cannot be told.
    NativeFile (*OpenForReading)(const std::string& name, long long& size, std::string& reason);
    // The program's standard input, read as OpenForReading reads a file
    // whose size cannot be told; the handle is a copy, closed as a file's is.
    NativeFile (*OpenStandardInput)(std::string& reason);
    // Bytes read at the given position, 0 at the end, -1 on failure. Nothing
    // relies on the file's own position, so several readers can share a file.
    long long (*ReadAt)(NativeFile file, unsigned long long offset, unsigned char* target,
                        std::size_t size, std::string& reason);
    // A new file that must not exist yet, for writing.
    NativeFile (*CreateExclusive)(const std::string& name, std::string& reason);
    bool (*WriteAll)(NativeFile file, const unsigned char* source, std::size_t size,
                     std::string& reason);
    // The file's bytes on the disk.
    bool (*SyncFile)(NativeFile file, std::string& reason);
    // Puts source in target's place, also while target is open for reading
    // elsewhere: in one step where the system can (POSIX, current Windows);
    // elsewhere (older Windows, Wine) the old target steps aside first, and
    // its name is free for the instant between the two renames.
    bool (*MoveIntoPlace)(const std::string& source, const std::string& target,
                          std::string& reason);
    // False where there is no such file (or no regular file), or it cannot
    // be looked at.
    bool (*StampOf)(const std::string& name, TFileStamp& stamp);
};

// The platform's own calls, in the platform's file.
NativeFile NativeOpenForReading(const std::string& name, long long& size, std::string& reason);
NativeFile NativeOpenStandardInput(std::string& reason);
long long NativeReadAt(NativeFile file, unsigned long long offset, unsigned char* target,
                       std::size_t size, std::string& reason);
NativeFile NativeCreateExclusive(const std::string& name, std::string& reason);
bool NativeWriteAll(NativeFile file, const unsigned char* source, std::size_t size,
                    std::string& reason);
bool NativeSyncFile(NativeFile file, std::string& reason);
bool NativeMoveIntoPlace(const std::string& source, const std::string& target, std::string& reason);
bool NativeStampOf(const std::string& name, TFileStamp& stamp);

inline const TSystemCalls& NativeSystemCalls() {
    static const TSystemCalls calls{
        NativeOpenForReading, NativeOpenStandardInput, NativeReadAt,        NativeCreateExclusive,
        NativeWriteAll,       NativeSyncFile,          NativeMoveIntoPlace, NativeStampOf};
    return calls;
}
// The calls in use: the platform's own unless a test put others in place.
// Change them only while no file is open.
inline TSystemCalls& SystemCalls() {
    static TSystemCalls calls = NativeSystemCalls();
    return calls;
}

inline NativeFile OpenForReading(const std::string& name, long long& size, std::string& reason) {
    return SystemCalls().OpenForReading(name, size, reason);
}
inline NativeFile OpenStandardInput(std::string& reason) {
    return SystemCalls().OpenStandardInput(reason);
}
inline long long ReadAt(NativeFile file, unsigned long long offset, unsigned char* target,
                        std::size_t size, std::string& reason) {
    return SystemCalls().ReadAt(file, offset, target, size, reason);
}
inline NativeFile CreateExclusive(const std::string& name, std::string& reason) {
    return SystemCalls().CreateExclusive(name, reason);
}
inline bool WriteAll(NativeFile file, const unsigned char* source, std::size_t size,
                     std::string& reason) {
    return SystemCalls().WriteAll(file, source, size, reason);
}
inline bool SyncFile(NativeFile file, std::string& reason) {
    return SystemCalls().SyncFile(file, reason);
}
inline bool MoveIntoPlace(const std::string& source, const std::string& target,
                          std::string& reason) {
    return SystemCalls().MoveIntoPlace(source, target, reason);
}
inline bool StampOf(const std::string& name, TFileStamp& stamp) {
    return SystemCalls().StampOf(name, stamp);
}

// The program's standard output, written as a file is; never closed.
NativeFile StandardOutput();

// Gives a new file the owner, the group and the mode of the file named
// original; where the owner cannot be kept (for a user who does not own
// it), the group and mode as far as they can be. Nothing on a system
// without them (Windows: a new file takes its folder's access rules).
void KeepOwnerAndMode(NativeFile file, const std::string& original);
// Until called again, an interrupt (Ctrl+C, a hang-up or a request to end)
// removes the file of that name before the program ends as the interrupt
// ends it; "" for none. For the one file being written at a time.
void RemoveOnInterrupt(const std::string& name);
// Asks the system to start putting the bytes written at offset on the disk
// now, without waiting for them, so that SyncFile has less left to wait
// for; nothing where the system has no such request.
void StartSyncing(NativeFile file, unsigned long long offset, unsigned long long size);
void CloseFile(NativeFile file);

// The character each byte of the code page stands for, or U+FFFD where the
// code page leaves the byte undefined.
using TByteCharacters = std::array<char32_t, 256>;
TByteCharacters CodePageCharacters();
// "Windows-1250", "Windows-1252", ...
std::string CodePageName();
// The characters of Windows-1250's bytes, whatever the code page in use.
TByteCharacters Windows1250Characters();

// The program's arguments as UTF-8, the program's name first: on Windows
// from the wide command line, since the narrow one is in the ANSI code page
// and loses every letter it lacks.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// The cores this process may run on, at least 1: fewer than the machine has
// where the process is confined to some (a container, taskset, start /affinity).
unsigned Cores();

// Where the process's address space is capped (ulimit -v), the memory
// allocator is kept to as few arenas of its own as fit in it: glibc's
// reserve 64 MiB each, and under a small cap every thread's fails, falls
// back and fails again, a thousand times slower. To be called before any
// thread starts.
void FitMemoryToItsCap();

}  // namespace katalog::platform
