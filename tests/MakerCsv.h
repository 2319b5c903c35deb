// Rows of a maker's CSV, for the tests of ktl build and check.
#pragma once

#include <string>

namespace katalog::testing {

inline const std::string Header =
    "Name,Width,Height,NumberOfColors,XPoints,YPoints,TotalNumberPoints,LEDPoint,Luminous,"
    "FullViewAngle,Programing,NumberOfFonts,SourceForPanel,SourceForAdapter,Cover,Weight,"
    "PointsDistance";

// A plausible red type: 80 × 16 points, its width and X as given.
inline std::string Row(const std::string& name, const std::string& width = "840",
                       const std::string& xPoints = "80") {
    return name + "," + width + ",200,1," + xPoints + ",16,1280,1-0-0,800,90,RS 485,8,12 V," +
           "230 V,glass,5,10";
}

}  // namespace katalog::testing
