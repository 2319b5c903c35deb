/*
 * Escapes text in a single pass, so the ampersands it writes are not escaped again.
 */
#include "Markup.h"

namespace katalog {

std::string Markup(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            // Apostrophes land here too, so an attribute holding the result needs double quotes.
            default:
                escaped += c;
        }
    }
    return escaped;
}

}  // namespace katalog
