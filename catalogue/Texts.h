// The fixed texts of the catalogue as its readers see it, in the window and
// on the web page alike: the window's caption, the selectors' headings and
// the maker block. The maker and its address, number and domains are
// invented (.example is reserved for exactly this).
#pragma once

#include <string_view>

namespace katalog::texts {

inline constexpr std::string_view WindowCaption =
    "Elektronicky katalog svetelnych informacnych panelov - Zelvantor";
// The headings, their "&" marking the letter that leads there.
inline constexpr std::string_view ColorHeading = "&Color";
inline constexpr std::string_view XPointsHeading = "&X Points";
inline constexpr std::string_view YPointsHeading = "Y Points:";
inline constexpr std::string_view TypesHeading = "Types:";
inline constexpr std::string_view AllButton = "&All";

inline constexpr std::string_view MakerHeading = "Vyrobca:";
inline constexpr std::string_view MakerAddress = "Zelvantor s.r.o., Diodova 17, 999 01 Svetlany";
inline constexpr std::string_view MakerTelephone = "tel.: +421 000 000 000";
inline constexpr std::string_view MakerWeb = "www.zelvantor.example";
inline constexpr std::string_view MakerEMail = "e-mail:  obchod@zelvantor.example";

// The text without its "&" mark.
constexpr std::string_view Unmarked(std::string_view text) {
    return !text.empty() && text.front() == '&' ? text.substr(1) : text;
}

}  // namespace katalog::texts
