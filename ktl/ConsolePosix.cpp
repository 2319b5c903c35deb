// POSIX: streams are bytes already, UTF-8 by convention.
#include <unistd.h>

#include "Console.h"

namespace ktl {

void PrepareStandardStreams() {}

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace ktl
