// One decoded catalogue record: a panel type.
#pragma once

#include <cstdint>
#include <string>

namespace katalog {

// Holds a record's texts and numbers as plain values, numbers starting at zero and texts empty, so
// two freshly made ones compare equal.
struct TPanelType {
    std::string Name;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t NumberOfColors = 0;
    std::int32_t XPoints = 0;
    std::int32_t YPoints = 0;
    std::int32_t TotalNumberPoints = 0;
    std::string LEDPoint;
    std::string Luminous;
    std::int32_t FullViewAngle = 0;
    std::string Programing;
    std::int32_t NumberOfFonts = 0;
    std::string SourceForPanel;
    std::string SourceForAdapter;
    std::string Cover;
    std::int32_t Weight = 0;
    std::string PointsDistance;

    // Compares every member in turn, so a field added above is included without a change here;
    // texts must match in letter case too.
    bool operator==(const TPanelType&) const = default;
};

}  // namespace katalog
