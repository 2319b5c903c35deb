// Field-by-field decoding and encoding of 448-byte catalogue records.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "PanelType.h"

namespace katalog {

using RecordBytes = std::array<unsigned char, RecordSize>;

inline std::int32_t DecodeInteger(const unsigned char* record, const FieldLayout& field) {
    const unsigned char* bytes = record + field.Offset;
    const std::uint32_t value =
        static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
        (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
    return static_cast<std::int32_t>(value);
}

// The length byte as stored, which may exceed what the span can hold.
inline unsigned StoredTextLength(const unsigned char* record, const FieldLayout& field) {
    return record[field.Offset];
}

// A length byte above the span's capacity (Width - 1) is cut to the capacity,
// so nothing outside the span is read.
inline std::size_t TextLength(const unsigned char* record, const FieldLayout& field) {
    const std::size_t stored = StoredTextLength(record, field);
    return stored < field.Width ? stored : field.Width - 1;
}

void DecodeText(const unsigned char* record, const FieldLayout& field, std::string& out);
std::string DecodeText(const unsigned char* record, const FieldLayout& field);

void DecodeRecord(const unsigned char* record, TPanelType& type);

// Throws std::invalid_argument naming the field when a text cannot be
// encoded or is longer than its span holds. Uninterpreted spans and the
// bytes after each text are zero.
RecordBytes EncodeRecord(const TPanelType& type);

// The code-page form of one text for the given span, or std::invalid_argument.
std::string EncodeFieldText(std::string_view utf8, const FieldLayout& field);

}  // namespace katalog
