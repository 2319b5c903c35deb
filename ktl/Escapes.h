// Text as ktl shows it on a terminal: what a catalogue or a CSV holds can
// never move the cursor, clear the screen or begin a line of its own.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ktl {

// The text with every control character shown as an escape: tab, line feed
// and carriage return as \t, \n and \r, the other C0 controls and DEL as
// \x1B and the like, the C1 controls as \u0085 and the like; a byte that
// is not part of UTF-8 as \xFF and the like. Everything else as it is.
std::string Escaped(std::string_view text);
// The same, appended to out.
void AppendEscaped(std::string& out, std::string_view text);

// The first control character of UTF-8 text, as Escaped shows it.
std::optional<std::string> FirstControl(std::string_view text);

// 99900 as "99,900".
std::string Grouped(std::size_t number);

}  // namespace ktl
