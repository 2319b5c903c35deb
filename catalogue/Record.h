// A catalogue record's 448 bytes, decoded and encoded field by field as
// the property table places the fields.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "PanelType.h"
#include "Properties.h"

namespace katalog {

inline constexpr std::size_t RecordSize = 448;

// The stored fields by name, as the property table places them.
namespace layout {
inline constexpr TFieldLayout Name = StoredField("Name");
inline constexpr TFieldLayout Width = StoredField("Width");
inline constexpr TFieldLayout Height = StoredField("Height");
inline constexpr TFieldLayout NumberOfColors = StoredField("NumberOfColors");
inline constexpr TFieldLayout XPoints = StoredField("XPoints");
inline constexpr TFieldLayout YPoints = StoredField("YPoints");
inline constexpr TFieldLayout TotalNumberPoints = StoredField("TotalNumberPoints");
inline constexpr TFieldLayout LEDPoint = StoredField("LEDPoint");
inline constexpr TFieldLayout Luminous = StoredField("Luminous");
inline constexpr TFieldLayout FullViewAngle = StoredField("FullViewAngle");
inline constexpr TFieldLayout Programing = StoredField("Programing");
inline constexpr TFieldLayout NumberOfFonts = StoredField("NumberOfFonts");
inline constexpr TFieldLayout SourceForPanel = StoredField("SourceForPanel");
inline constexpr TFieldLayout SourceForAdapter = StoredField("SourceForAdapter");
inline constexpr TFieldLayout Cover = StoredField("Cover");
inline constexpr TFieldLayout Weight = StoredField("Weight");
inline constexpr TFieldLayout PointsDistance = StoredField("PointsDistance");
}  // namespace layout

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
