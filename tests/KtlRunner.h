// The ktl command run as a user runs it, for the tests of ktl.
#pragma once

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "System.h"

namespace katalog::testing {

// The Windows stage runs the tests under Wine from elsewhere: it names ktl
// and the sample in the environment.
inline std::string FromEnvironment(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0' ? value : fallback;
}

inline const std::string KtlPath = FromEnvironment("KATALOG_KTL", KTL_PATH);
inline const std::string Sample = FromEnvironment("KATALOG_SAMPLE", SAMPLE_CATALOGUE);

inline TOutcome Ktl(const std::vector<std::string>& arguments, const std::string& directory = ".",
                    const std::string& input = {}) {
    std::vector<std::string> command{KtlPath};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunProgram(command, directory, input);
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace katalog::testing
