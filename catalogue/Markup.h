// Text for XML and HTML: the one escaping of the page and the drawings.
#pragma once

#include <string>
#include <string_view>

namespace katalog {

// The text with &, <, > and " as their references.
std::string Markup(std::string_view text);

}  // namespace katalog
