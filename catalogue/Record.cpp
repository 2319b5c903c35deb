/*
 * Turns a record's bytes into a TPanelType and back, both ways walking RecordFields so that they
 * agree on where each field lies. A text is a length byte and then its code page bytes, an integer
 * four bytes, lowest first. Decoding cuts an overlong length byte, while encoding throws at the
 * first text it cannot write.
 */
#include "Record.h"

#include <cstring>
#include <stdexcept>

#include "CodePage.h"

namespace katalog {

void DecodeText(const unsigned char* record, const TFieldLayout& field, std::string& out) {
    out.clear();
    AppendDecodedText(out, record + field.Offset + 1, TextLength(record, field));
}

std::string DecodeText(const unsigned char* record, const TFieldLayout& field) {
    std::string text;
    DecodeText(record, field, text);
    return text;
}

void DecodeRecord(const unsigned char* record, TPanelType& type) {
    for (const TFieldBinding& binding : RecordFields) {
        if (binding.Text != nullptr) {
            DecodeText(record, binding.Layout, type.*binding.Text);
        } else {
            // A binding without Text must have Integer set, as it is used unchecked.
            type.*binding.Integer = DecodeInteger(record, binding.Layout);
        }
    }
}

void EncodeInteger(TRecordBytes& record, const TFieldLayout& field, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (std::size_t index = 0; index < 4; ++index) {
        // 448 is 0x1C0, so its bytes are C0 01 00 00.
        record[field.Offset + index] = static_cast<unsigned char>(bits >> (8 * index));
    }
}

void EncodeText(TRecordBytes& record, const TFieldLayout& field, std::string_view utf8) {
    unsigned char* span = record.data() + field.Offset;
    std::string reason;
    const std::optional<std::size_t> length =
        TryEncodeTextInto(utf8, span + 1, field.Width - 1, &reason);
    if (!length) {
        // A failed encoding may have written part of the text; the length byte is still untouched.
        std::memset(span + 1, 0, field.Width - 1);
        throw std::invalid_argument(reason);
    }
    span[0] = static_cast<unsigned char>(*length);
}

TRecordBytes EncodeRecord(const TPanelType& type) {
    // Zeroed throughout, as EncodeText expects of its span.
    TRecordBytes record{};
    for (const TFieldBinding& binding : RecordFields) {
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
