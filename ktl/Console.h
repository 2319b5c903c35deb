// The command line and the standard streams, the same on every platform:
// arguments arrive as UTF-8, and what ktl writes reaches pipes and files
// byte for byte as the output format says.
#pragma once

#include <string>
#include <vector>

namespace ktl {

// The program's arguments as UTF-8, the program's name first.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Sets the standard streams up for UTF-8 output with no translation of line
// ends; a console shows the text as UTF-8.
void PrepareStandardStreams();

}  // namespace ktl
