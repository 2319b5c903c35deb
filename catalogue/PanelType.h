// One decoded catalogue record and the layout of its 448 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace katalog {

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

    bool operator==(const TPanelType&) const = default;
};

inline constexpr std::size_t RecordSize = 448;

// Where a field lives in a record. Texts are a length byte followed by at
// most Width - 1 characters; integers are 4 bytes little-endian.
enum class FieldKind { Integer, Text };

struct FieldLayout {
    const char* FieldName;
    std::size_t Offset;
    std::size_t Width;
    FieldKind Kind;
};

namespace layout {
inline constexpr FieldLayout Name{"Name", 0, 32, FieldKind::Text};
inline constexpr FieldLayout Width{"Width", 36, 4, FieldKind::Integer};
inline constexpr FieldLayout Height{"Height", 40, 4, FieldKind::Integer};
inline constexpr FieldLayout NumberOfColors{"NumberOfColors", 48, 4, FieldKind::Integer};
inline constexpr FieldLayout XPoints{"XPoints", 52, 4, FieldKind::Integer};
inline constexpr FieldLayout YPoints{"YPoints", 56, 4, FieldKind::Integer};
inline constexpr FieldLayout TotalNumberPoints{"TotalNumberPoints", 60, 4, FieldKind::Integer};
inline constexpr FieldLayout LEDPoint{"LEDPoint", 68, 32, FieldKind::Text};
inline constexpr FieldLayout Luminous{"Luminous", 100, 32, FieldKind::Text};
inline constexpr FieldLayout FullViewAngle{"FullViewAngle", 132, 4, FieldKind::Integer};
inline constexpr FieldLayout Programing{"Programing", 136, 64, FieldKind::Text};
inline constexpr FieldLayout NumberOfFonts{"NumberOfFonts", 200, 4, FieldKind::Integer};
inline constexpr FieldLayout SourceForPanel{"SourceForPanel", 204, 32, FieldKind::Text};
inline constexpr FieldLayout SourceForAdapter{"SourceForAdapter", 236, 104, FieldKind::Text};
inline constexpr FieldLayout Cover{"Cover", 340, 32, FieldKind::Text};
inline constexpr FieldLayout Weight{"Weight", 372, 4, FieldKind::Integer};
inline constexpr FieldLayout PointsDistance{"PointsDistance", 384, 32, FieldKind::Text};
}  // namespace layout

// Every named field in record order, with the member that holds it.
struct FieldBinding {
    FieldLayout Layout;
    std::string TPanelType::*Text = nullptr;
    std::int32_t TPanelType::*Integer = nullptr;
};

inline constexpr FieldBinding RecordFields[] = {
    {layout::Name, &TPanelType::Name, nullptr},
    {layout::Width, nullptr, &TPanelType::Width},
    {layout::Height, nullptr, &TPanelType::Height},
    {layout::NumberOfColors, nullptr, &TPanelType::NumberOfColors},
    {layout::XPoints, nullptr, &TPanelType::XPoints},
    {layout::YPoints, nullptr, &TPanelType::YPoints},
    {layout::TotalNumberPoints, nullptr, &TPanelType::TotalNumberPoints},
    {layout::LEDPoint, &TPanelType::LEDPoint, nullptr},
    {layout::Luminous, &TPanelType::Luminous, nullptr},
    {layout::FullViewAngle, nullptr, &TPanelType::FullViewAngle},
    {layout::Programing, &TPanelType::Programing, nullptr},
    {layout::NumberOfFonts, nullptr, &TPanelType::NumberOfFonts},
    {layout::SourceForPanel, &TPanelType::SourceForPanel, nullptr},
    {layout::SourceForAdapter, &TPanelType::SourceForAdapter, nullptr},
    {layout::Cover, &TPanelType::Cover, nullptr},
    {layout::Weight, nullptr, &TPanelType::Weight},
    {layout::PointsDistance, &TPanelType::PointsDistance, nullptr},
};

}  // namespace katalog
