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

RecordBytes EncodeRecord(const TPanelType& type) {
    RecordBytes record{};
    for (const FieldBinding& binding : RecordFields) {
        unsigned char* target = record.data() + binding.Layout.Offset;
        if (binding.Text != nullptr) {
            std::string encoded;
            try {
                encoded = EncodeFieldText(type.*binding.Text, binding.Layout);
            } catch (const std::invalid_argument& error) {
                throw std::invalid_argument(std::string(binding.Layout.FieldName) + ": " +
                                            error.what());
            }
            target[0] = static_cast<unsigned char>(encoded.size());
            std::memcpy(target + 1, encoded.data(), encoded.size());
        } else {
            const auto value = static_cast<std::uint32_t>(type.*binding.Integer);
            for (int index = 0; index < 4; ++index) {
                target[index] = static_cast<unsigned char>(value >> (8 * index));
            }
        }
    }
    return record;
}

}  // namespace katalog
