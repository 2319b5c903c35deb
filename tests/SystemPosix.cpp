/*
 * Counts descriptors and threads by listing /proc, and runs a program through the shell with its
 * three streams redirected to files in a temporary directory. Quote keeps the command's words
 * literal to the shell. RunProgram writes the input before the start and reads the outputs after
 * std::system returns, while the directory still exists.
 */
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Fixtures.h"
#include "System.h"

namespace katalog::testing {
namespace {

std::string Quote(const std::string& argument) {
    std::string quoted = "'";
    for (char c : argument) {
        // A single quote cannot stand within single quotes: they are closed, an escaped one added,
        // and opened again, so a'b becomes 'a'\''b'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string ReadText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::size_t OpenDescriptorCount() {
    std::size_t count = 0;
    // The listing's own descriptor is counted too; it cancels out when two counts are compared.
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

std::size_t ThreadCount() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/task")) {
        ++count;
    }
    return count;
}

TOutcome RunProgram(const std::vector<std::string>& arguments, const std::string& directory,
                    const std::string& input) {
    TemporaryDirectory output;
    std::ofstream(output.File("in"), std::ios::binary) << input;
    std::string command = "cd " + Quote(directory) + " &&";
    for (const std::string& argument : arguments) {
        command += " " + Quote(argument);
    }
    command += " >" + Quote(output.File("out")) + " 2>" + Quote(output.File("err")) + " <" +
               Quote(output.File("in"));
    const int status = std::system(command.c_str());
    TOutcome outcome;
    // A shell killed by a signal gives 128 plus its number, as shells themselves report a killed
    // command: signal 9 gives 137.
    outcome.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.Out = ReadText(output.File("out"));
    outcome.Error = ReadText(output.File("err"));
    return outcome;
}

unsigned SystemCodePage() { return 0; }

std::string SlashPath(const std::string& path) { return path; }

}  // namespace katalog::testing
