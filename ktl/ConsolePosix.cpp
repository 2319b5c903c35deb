// POSIX: arguments and streams are bytes already, UTF-8 by convention.
#include "Console.h"

namespace ktl {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

void PrepareStandardStreams() {}

}  // namespace ktl
