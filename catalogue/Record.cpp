#include "Record.h"

#include <cstring>
#include <stdexcept>

#include "CodePage.h"

namespace katalog {

void DecodeText(const unsigned char* record, const FieldLayout& field, std::string& out) {
    out.clear();
    AppendDecodedText(out, record + field.Offset + 1, TextLength(record, field));
}

std::string DecodeText(const unsigned char* record, const FieldLayout& field) {
    std::string text;
    DecodeText(record, field, text);
    return text;
}

void DecodeRecord(const unsigned char* record, TPanelType& type) {
    for (const FieldBinding& binding : RecordFields) {
        if (binding.Text != nullptr) {
            DecodeText(record, binding.Layout, type.*binding.Text);
        } else {
            type.*binding.Integer = DecodeInteger(record, binding.Layout);
        }
    }
}

std::string EncodeFieldText(std::string_view utf8, const FieldLayout& field) {
    std::string encoded = EncodeText(utf8);
    const std::size_t capacity = field.Width - 1;
    if (encoded.size() > capacity) {
        throw std::invalid_argument(std::to_string(encoded.size()) + " characters, at most " +
                                    std::to_string(capacity) + " fit");
    }
    return encoded;
}

void EncodeInteger(RecordBytes& record, const FieldLayout& field, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (std::size_t index = 0; index < 4; ++index) {
        record[field.Offset + index] = static_cast<unsigned char>(bits >> (8 * index));
    }
}

void EncodeText(RecordBytes& record, const FieldLayout& field, std::string_view utf8) {
    const std::string encoded = EncodeFieldText(utf8, field);
    record[field.Offset] = static_cast<unsigned char>(encoded.size());
    std::memcpy(record.data() + field.Offset + 1, encoded.data(), encoded.size());
}

RecordBytes EncodeRecord(const TPanelType& type) {
    RecordBytes record{};
    for (const FieldBinding& binding : RecordFields) {
        if (binding.Integer != nullptr) {
            EncodeInteger(record, binding.Layout, type.*binding.Integer);
            continue;
        }
        try {
            EncodeText(record, binding.Layout, type.*binding.Text);
        } catch (const std::invalid_argument& error) {
            throw std::invalid_argument(std::string(binding.Layout.FieldName) + ": " +
                                        error.what());
        }
    }
    return record;
}

}  // namespace katalog
