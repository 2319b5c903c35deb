// POSIX: streams are bytes already, UTF-8 by convention.
#include "Console.h"

namespace ktl {

void PrepareStandardStreams() {}

}  // namespace ktl
