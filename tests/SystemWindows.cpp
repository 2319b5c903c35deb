/*
 * Counts handles and threads through the Windows API and starts programs with CreateProcessW,
 * their standard streams bound to files in a temporary directory. RunProgram writes the input
 * file, opens inheritable handles on the three files, starts the program and waits for its end. It
 * then closes the handles and reads the outputs back. Windows passes a program one command line
 * rather than a list, so Quote must keep the arguments apart.
 */
#include <windows.h>

// After windows.h, which it needs.
#include <tlhelp32.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Fixtures.h"
#include "System.h"

namespace katalog::testing {
namespace {

std::wstring Wide(const std::string& utf8) { return PathOf(utf8).native(); }

// Quoted so that CommandLineToArgvW, and the C runtime, give it back as is.
std::wstring Quote(const std::wstring& argument) {
    // An empty argument is quoted as well, since without the quotes it would vanish from the
    // command line.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are literal unless a quote follows them. Before a quote they are doubled and
        // one more escapes it, so a\"b is written a\\\"b; before other characters they stay as
        // counted.
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

HANDLE InheritableFile(const std::filesystem::path& file, bool write) {
    SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
    return CreateFileW(file.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &attributes,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::size_t OpenDescriptorCount() {
    DWORD count = 0;
    GetProcessHandleCount(GetCurrentProcess(), &count);
    return count;
}

std::size_t ThreadCount() {
    // The snapshot holds the threads of the whole system, hence the comparison of owners below.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return 0;
    }
    std::size_t count = 0;
    THREADENTRY32 entry{};
    // Thread32First fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        count += entry.th32OwnerProcessID == GetCurrentProcessId() ? 1 : 0;
    }
    CloseHandle(snapshot);
    return count;
}

unsigned SystemCodePage() { return GetACP(); }

TOutcome RunProgram(const std::vector<std::string>& arguments, const std::string& directory,
                    const std::string& given) {
    TemporaryDirectory output;
    const std::filesystem::path outFile = output.Path() / "out";
    const std::filesystem::path errorFile = output.Path() / "err";
    const std::filesystem::path inFile = output.Path() / "in";
    std::ofstream(inFile, std::ios::binary) << given;
    std::wstring commandLine;
    for (const std::string& argument : arguments) {
        commandLine += (commandLine.empty() ? L"" : L" ") + Quote(Wide(argument));
    }
    HANDLE out = InheritableFile(outFile, true);
    HANDLE error = InheritableFile(errorFile, true);
    HANDLE input = InheritableFile(inFile, false);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = out;
    startup.hStdError = error;
    PROCESS_INFORMATION process{};
    const std::wstring folder = Wide(directory);
    TOutcome outcome;
    // Wine now and then fails to start a process on a busy machine: the
    // start is tried three times before the test hears of it.
    bool started = false;
    DWORD failure = 0;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        if (attempt > 0) {
            Sleep(200);
        }
        // The command line is passed as a writable buffer because CreateProcessW may change it.
        // TRUE lets the child inherit the three stream handles.
        started = CreateProcessW(Wide(arguments.front()).c_str(), commandLine.data(), nullptr,
                                 nullptr, TRUE, 0, nullptr, folder.c_str(), &startup, &process);
        if (!started) {
            // Read at once, before another call can overwrite it.
            failure = GetLastError();
        }
    }
    if (started) {
        // Until the process has ended, its exit code would read as STILL_ACTIVE.
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD status = 0;
        GetExitCodeProcess(process.hProcess, &status);
        // Codes above the range of int turn negative: an access violation, 0xC0000005, gives
        // -1073741819.
        outcome.Status = static_cast<int>(status);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    // The files were opened without FILE_SHARE_DELETE, so they cannot be deleted while these
    // handles are open.
    CloseHandle(input);
    CloseHandle(out);
    CloseHandle(error);
    outcome.Out = ReadText(outFile);
    outcome.Error = ReadText(errorFile);
    if (!started) {
        // Status keeps its -1 here, and the reason joins the error text, where a failing test can
        // show it.
        outcome.Error +=
            "(the program could not be started: error " + std::to_string(failure) + ")";
    }
    return outcome;
}

std::string SlashPath(const std::string& path) {
    // C:\a\b loses its first two characters and becomes /a/b; a path without a drive keeps its
    // start.
    std::string slashed = path.size() > 1 && path[1] == ':' ? path.substr(2) : path;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    return slashed;
}

}  // namespace katalog::testing
