// The window's choices and the criteria each sets: the colour items, the X
// items and the Y items, in the window's order. ktl facets counts them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace katalog {

struct TColorChoice {
    std::string_view Item;
    std::string_view ColorCode;
    std::string_view Brightness;
};

inline constexpr std::array<TColorChoice, 6> ColorChoices{{
    {"Red", "R", "LOW"},
    {"Red High", "R", "HIGH"},
    {"Color", "C", "LOW"},
    {"Color High", "C", "HIGH"},
    {"Full Color", "F", "LOW"},
    {"Full Color High", "FH", "HIGH"},
}};

inline constexpr std::array<std::int32_t, 4> XPointsChoices{80, 96, 112, 144};

inline constexpr std::array<std::int32_t, 16> YPointsChoices{8,  10, 20,  30,  40,  50,  60,  70,
                                                             80, 90, 100, 110, 120, 130, 140, 150};

}  // namespace katalog
