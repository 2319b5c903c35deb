// The web page's markup around its data: the head with its policy, style
// and title, the window's choices, list, sheet and maker block, and the end
// with the script.
#pragma once

#include <string>
#include <string_view>

namespace ktl {

// Text for the page's markup: &, <, > and " as their references.
std::string Markup(std::string_view text);

// The language of the page's own texts; the catalogue's texts and the
// window's fixed ones are the same in each.
enum class TPageLanguage { English, Slovak };

// The page up to its data, which stands in a script element of type
// application/json and id catalogue; and the page after the data.
std::string PageBeforeData(TPageLanguage language);
std::string PageAfterData(TPageLanguage language);

}  // namespace ktl
