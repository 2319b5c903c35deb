// The layout of a catalogue record's 448 bytes, and its field-by-field
// decoding and encoding.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "PanelType.h"

namespace katalog {

inline constexpr std::size_t RecordSize = 448;

// Where a field lives in a record. Texts are a length byte followed by at
// most Width - 1 characters; integers are 4 bytes little-endian.
enum class TFieldKind { Integer, Text };

struct TFieldLayout {
    const char* FieldName;
    std::size_t Offset;
    std::size_t Width;
    TFieldKind Kind;
};

namespace layout {
inline constexpr TFieldLayout Name{"Name", 0, 32, TFieldKind::Text};
inline constexpr TFieldLayout Width{"Width", 36, 4, TFieldKind::Integer};
inline constexpr TFieldLayout Height{"Height", 40, 4, TFieldKind::Integer};
inline constexpr TFieldLayout NumberOfColors{"NumberOfColors", 48, 4, TFieldKind::Integer};
inline constexpr TFieldLayout XPoints{"XPoints", 52, 4, TFieldKind::Integer};
inline constexpr TFieldLayout YPoints{"YPoints", 56, 4, TFieldKind::Integer};
inline constexpr TFieldLayout TotalNumberPoints{"TotalNumberPoints", 60, 4, TFieldKind::Integer};
inline constexpr TFieldLayout LEDPoint{"LEDPoint", 68, 32, TFieldKind::Text};
inline constexpr TFieldLayout Luminous{"Luminous", 100, 32, TFieldKind::Text};
inline constexpr TFieldLayout FullViewAngle{"FullViewAngle", 132, 4, TFieldKind::Integer};
inline constexpr TFieldLayout Programing{"Programing", 136, 64, TFieldKind::Text};
inline constexpr TFieldLayout NumberOfFonts{"NumberOfFonts", 200, 4, TFieldKind::Integer};
inline constexpr TFieldLayout SourceForPanel{"SourceForPanel", 204, 32, TFieldKind::Text};
inline constexpr TFieldLayout SourceForAdapter{"SourceForAdapter", 236, 104, TFieldKind::Text};
inline constexpr TFieldLayout Cover{"Cover", 340, 32, TFieldKind::Text};
inline constexpr TFieldLayout Weight{"Weight", 372, 4, TFieldKind::Integer};
inline constexpr TFieldLayout PointsDistance{"PointsDistance", 384, 32, TFieldKind::Text};
}  // namespace layout

// Every named field in record order, with the member that holds it.
struct TFieldBinding {
    TFieldLayout Layout;
    std::string TPanelType::*Text = nullptr;
    std::int32_t TPanelType::*Integer = nullptr;
};

inline constexpr TFieldBinding RecordFields[] = {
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

using TRecordBytes = std::array<unsigned char, RecordSize>;

inline std::int32_t DecodeInteger(const unsigned char* record, const TFieldLayout& field) {
    const unsigned char* bytes = record + field.Offset;
    const std::uint32_t value =
        static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
        (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
    return static_cast<std::int32_t>(value);
}

// The length byte as stored, which may exceed what the span can hold.
inline unsigned StoredTextLength(const unsigned char* record, const TFieldLayout& field) {
    return record[field.Offset];
}

// A length byte above the span's capacity (Width - 1) is cut to the capacity,
// so nothing outside the span is read.
inline std::size_t TextLength(const unsigned char* record, const TFieldLayout& field) {
    const std::size_t stored = StoredTextLength(record, field);
    return stored < field.Width ? stored : field.Width - 1;
}

void DecodeText(const unsigned char* record, const TFieldLayout& field, std::string& out);
std::string DecodeText(const unsigned char* record, const TFieldLayout& field);

void DecodeRecord(const unsigned char* record, TPanelType& type);

// Throws std::invalid_argument naming the field when a text cannot be
// encoded or is longer than its span holds. Uninterpreted spans and the
// bytes after each text are zero.
TRecordBytes EncodeRecord(const TPanelType& type);

// One field into a record whose span for it is zero: the integer, or the
// UTF-8 text in the code page (std::invalid_argument where it cannot be
// written or is too long, the record unchanged).
void EncodeInteger(TRecordBytes& record, const TFieldLayout& field, std::int32_t value);
void EncodeText(TRecordBytes& record, const TFieldLayout& field, std::string_view utf8);

}  // namespace katalog
