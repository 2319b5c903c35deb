// The web page's markup around its data: the head with its policy, style
// and title, the window's choices, list, sheet and maker block, and the end
// with the script.
#pragma once

#include <string>
#include <string_view>

#include "Markup.h"

namespace ktl {

// Text for the page's markup: &, <, > and " as their references.
using katalog::Markup;

// The language of the page's own texts; the catalogue's texts and the
// window's fixed ones are the same in each.
enum class TPageLanguage { English, Slovak };

// The page up to its data, which stands in a script element of type
// application/json and id catalogue; and the page after the data.
std::string PageBeforeData(TPageLanguage language);
std::string PageAfterData(TPageLanguage language);

}  // namespace ktl
