// The standard streams, the same on every platform: what ktl writes
// reaches pipes and files byte for byte as the output format says.
#pragma once

namespace ktl {

// Sets the standard streams up for UTF-8 output with no translation of line
// ends; a console shows the text as UTF-8.
void PrepareStandardStreams();

// True where standard error is a terminal (a console), which a line that
// shows progress suits.
bool StandardErrorIsTerminal();

}  // namespace ktl
