// The one panel type the tests and the benchmarks make their catalogues of:
// a plausible type of the name and points given, every field filled.
#pragma once

#include <cstdint>
#include <string>

#include "PanelType.h"

namespace katalog::testing {

inline TPanelType MakeType(const std::string& name, std::int32_t xPoints = 80,
                           std::int32_t yPoints = 16) {
    TPanelType type;
    type.Name = name;
    type.Width = xPoints * 10 + 40;
    type.Height = yPoints * 10 + 40;
    type.NumberOfColors = 1;
    type.XPoints = xPoints;
    type.YPoints = yPoints;
    type.TotalNumberPoints = xPoints * yPoints;
    type.LEDPoint = "2-0-0";
    type.Luminous = "800-0-0";
    type.FullViewAngle = 90;
    type.Programing = "RS 485, PC software";
    type.NumberOfFonts = 8;
    type.SourceForPanel = "12 V DC";
    type.SourceForAdapter = "230 V AC / 12 V DC, 60 W";
    type.Cover = "aluminium";
    type.Weight = 5;
    type.PointsDistance = "10";
    return type;
}

}  // namespace katalog::testing
