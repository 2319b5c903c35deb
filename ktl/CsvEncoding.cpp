#include "CsvEncoding.h"

#include <cstddef>

#include "Bytes.h"
#include "Utf8.h"

namespace ktl {
namespace {

// True where the bytes from the first beyond ASCII on are UTF-8, but for a
// character the end may cut.
bool LooksLikeUtf8(std::string_view bytes) {
    for (std::size_t index = 0; index < bytes.size();) {
        const katalog::TUtf8Character character = katalog::DecodeUtf8(bytes, index);
        if (character.Cut) {
            return true;
        }
        if (character.Length == 0) {
            return false;
        }
        index += character.Length;
    }
    return true;
}

}  // namespace

std::optional<katalog::TCsvEncoding> EncodingOfBytes(std::string_view bytes) {
    const std::size_t beyond = bytes::FirstBeyondAscii(bytes);
    if (beyond == std::string_view::npos) {
        return std::nullopt;
    }
    return LooksLikeUtf8(bytes.substr(beyond)) ? katalog::TCsvEncoding::Utf8
                                               : katalog::TCsvEncoding::Windows1250;
}

}  // namespace ktl
