// Windows: the wide file API, so that names may hold any letters, and the
// system's ANSI code page.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "Platform.h"

namespace katalog::platform {
namespace {

std::wstring WideName(const std::string& utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(size, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    // Both separators name folders.
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    return wide;
}

// The reasons worded as on the other platforms, so that messages and the
// scripts that read them are the same everywhere.
std::string ErrorText(DWORD error) {
    int code = 0;
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            code = ENOENT;
            break;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
            code = EACCES;
            break;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            code = EEXIST;
            break;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            code = ENOSPC;
            break;
        case ERROR_INVALID_NAME:
        case ERROR_DIRECTORY:
            code = EINVAL;
            break;
        case ERROR_FILENAME_EXCED_RANGE:
            code = ENAMETOOLONG;
            break;
        default:
            return std::system_category().message(static_cast<int>(error));
    }
    return std::generic_category().message(code);
}

bool IsDirectory(const std::wstring& name) {
    const DWORD attributes = GetFileAttributesW(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

NativeFile NoFile() { return INVALID_HANDLE_VALUE; }

namespace {

// A file just opened for reading, if it is one a catalogue can be read
// from: a device (NUL, CON, ...) gives bytes without end. Only a disk
// file's size can be told.
NativeFile Opened(HANDLE file, long long& size, std::string& reason) {
    const DWORD type = GetFileType(file);
    if (type == FILE_TYPE_CHAR) {
        reason = "Is a device";
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    LARGE_INTEGER bytes{};
    size = type == FILE_TYPE_DISK && GetFileSizeEx(file, &bytes)
               ? static_cast<long long>(bytes.QuadPart)
               : -1;
    return file;
}

}  // namespace

NativeFile NativeOpenForReading(const std::string& name, long long& size, std::string& reason) {
    const std::wstring wide = WideName(name);
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Windows refuses a directory as "access denied"; say what it is.
        reason = IsDirectory(wide) ? std::generic_category().message(EISDIR) : ErrorText(error);
        return file;
    }
    return Opened(file, size, reason);
}

NativeFile NativeOpenStandardInput(std::string& reason) {
    HANDLE file = INVALID_HANDLE_VALUE;
    if (!DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_INPUT_HANDLE), GetCurrentProcess(),
                         &file, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        reason = ErrorText(GetLastError());
        return INVALID_HANDLE_VALUE;
    }
    long long size = -1;
    return Opened(file, size, reason);
}

NativeFile StandardOutput() { return GetStdHandle(STD_OUTPUT_HANDLE); }

bool NativeStampOf(const std::string& name, TFileStamp& stamp) {
    HANDLE file = CreateFileW(WideName(name).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(file, &information) &&
                       (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    CloseHandle(file);
    if (!known) {
        return false;
    }
    stamp.Device = information.dwVolumeSerialNumber;
    stamp.File = (static_cast<unsigned long long>(information.nFileIndexHigh) << 32) |
                 information.nFileIndexLow;
    stamp.Size = (static_cast<unsigned long long>(information.nFileSizeHigh) << 32) |
                 information.nFileSizeLow;
    stamp.Written = static_cast<long long>(
        (static_cast<unsigned long long>(information.ftLastWriteTime.dwHighDateTime) << 32) |
        information.ftLastWriteTime.dwLowDateTime);
    return true;
}

NativeFile NativeCreateExclusive(const std::string& name, std::string& reason) {
    // Others may delete it: an interrupt removes it while it is open.
    HANDLE file = CreateFileW(WideName(name).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        reason = ErrorText(GetLastError());
    }
    return file;
}

long long NativeReadAt(NativeFile file, unsigned long long offset, unsigned char* target,
                       std::size_t size, std::string& reason) {
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(offset);
    position.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD count = 0;
    const DWORD request = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    // A pipe has no positions; its one reader takes it in order.
    const bool pipe = GetFileType(file) == FILE_TYPE_PIPE;
    if (!ReadFile(file, target, request, &count, pipe ? nullptr : &position)) {
        const DWORD error = GetLastError();
        if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) {
            return 0;
        }
        reason = ErrorText(error);
        return -1;
    }
    return count;
}

bool NativeWriteAll(NativeFile file, const unsigned char* source, std::size_t size,
                    std::string& reason) {
    while (size > 0) {
        DWORD count = 0;
        const DWORD request = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        if (!WriteFile(file, source, request, &count, nullptr)) {
            reason = ErrorText(GetLastError());
            return false;
        }
        source += count;
        size -= count;
    }
    return true;
}

bool NativeSyncFile(NativeFile file, std::string& reason) {
    if (!FlushFileBuffers(file)) {
        reason = ErrorText(GetLastError());
        return false;
    }
    return true;
}

void StartSyncing(NativeFile, unsigned long long, unsigned long long) {}

void CloseFile(NativeFile file) { CloseHandle(file); }

void KeepOwnerAndMode(NativeFile, const std::string&) {}

namespace {

std::mutex interruptMutex;
std::wstring interruptRemoves;

BOOL WINAPI RemoveAndEnd(DWORD) {
    std::lock_guard lock(interruptMutex);
    if (!interruptRemoves.empty()) {
        DeleteFileW(interruptRemoves.c_str());
    }
    return FALSE;  // on to the default handler, which ends the program
}

}  // namespace

void RemoveOnInterrupt(const std::string& name) {
    static const bool installed = SetConsoleCtrlHandler(RemoveAndEnd, TRUE);
    (void)installed;
    std::lock_guard lock(interruptMutex);
    interruptRemoves = WideName(name);
}

namespace {

// One rename, replacing the target even while readers hold it open (they
// open it with delete sharing), on current versions of Windows 10 and later.
bool RenameReplacingOpenTarget(const std::wstring& source, const std::wstring& target) {
    HANDLE file = CreateFileW(source.c_str(), DELETE | SYNCHRONIZE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const std::size_t size = sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(size, 0);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    constexpr DWORD ReplaceIfExists = 0x1;
    constexpr DWORD PosixSemantics = 0x2;
    constexpr auto FileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
    rename->Flags = ReplaceIfExists | PosixSemantics;
    rename->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
    std::copy(target.begin(), target.end(), rename->FileName);
    const bool renamed =
        SetFileInformationByHandle(file, FileRenameInfoEx, rename, static_cast<DWORD>(size));
    CloseHandle(file);
    return renamed;
}

}  // namespace

bool NativeMoveIntoPlace(const std::string& source, const std::string& target,
                         std::string& reason) {
    const std::wstring from = WideName(source);
    const std::wstring to = WideName(target);
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    DWORD error = GetLastError();
    // A target that someone is reading cannot be replaced by the classic
    // rename, only by the newer one; where that is missing (older Windows,
    // Wine), the old catalogue steps aside under a name of its own, the new
    // one takes its place, and the old is deleted once its readers are done.
    // Its name is then free only for the instant between the two renames.
    if (error == ERROR_ACCESS_DENIED && !IsDirectory(to) &&
        GetFileAttributesW(to.c_str()) != INVALID_FILE_ATTRIBUTES) {
        if (RenameReplacingOpenTarget(from, to)) {
            return true;
        }
        const std::wstring aside = to + L".old-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                   std::to_wstring(GetTickCount64());
        if (MoveFileExW(to.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH)) {
            if (MoveFileExW(from.c_str(), to.c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
                DeleteFileW(aside.c_str());
                return true;
            }
            error = GetLastError();
            MoveFileExW(aside.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH);
        }
    }
    reason = ErrorText(error);
    return false;
}

namespace {

// The system's ANSI code page where it has a character for each byte;
// where it is UTF-8 (a user's choice on current Windows) or has characters
// of two bytes (East Asian Windows), the catalogue's texts would not decode
// byte by byte, and they are Slovak: Windows-1250, as on other systems.
UINT CatalogueCodePage() {
    static const UINT codePage = [] {
        const UINT system = GetACP();
        CPINFO info{};
        return GetCPInfo(system, &info) && info.MaxCharSize == 1 ? system : 1250u;
    }();
    return codePage;
}

char32_t CharacterOf(UINT codePage, unsigned char byte) {
    const char source = static_cast<char>(byte);
    wchar_t wide[2] = {};
    const int count = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, &source, 1, wide, 2);
    // Windows hands an undefined byte back as the C1 control of the same
    // number (0x81 as U+0081); iconv calls it undefined, and so do we.
    if (count != 1 || (byte >= 0x80 && wide[0] >= 0x80 && wide[0] <= 0x9F) ||
        (wide[0] >= 0xD800 && wide[0] <= 0xDFFF)) {
        return U'\uFFFD';
    }
    return static_cast<char32_t>(wide[0]);
}

TByteCharacters CharactersOf(UINT codePage) {
    TByteCharacters characters;
    for (unsigned value = 0; value < characters.size(); ++value) {
        characters[value] = CharacterOf(codePage, static_cast<unsigned char>(value));
    }
    return characters;
}

}  // namespace

TByteCharacters CodePageCharacters() { return CharactersOf(CatalogueCodePage()); }

TByteCharacters Windows1250Characters() { return CharactersOf(1250); }

std::string CodePageName() {
    const UINT codePage = CatalogueCodePage();
    if (codePage == 874 || (codePage >= 1250 && codePage <= 1258)) {
        return "Windows-" + std::to_string(codePage);
    }
    return "CP" + std::to_string(codePage);
}

namespace {

std::string Utf8(const wchar_t* wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) {
        return {};
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
    text.pop_back();  // the terminating NUL
    return text;
}

}  // namespace

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index) {
        arguments.push_back(Utf8(wide[index]));
    }
    LocalFree(wide);
    return arguments;
}

// Windows' heap reserves as it goes: nothing to fit.
void FitMemoryToItsCap() {}

unsigned Cores() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        unsigned count = 0;
        for (; process != 0; process &= process - 1) {
            ++count;
        }
        return count;
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace katalog::platform
