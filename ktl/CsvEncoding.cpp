#include "CsvEncoding.h"

#include <cstddef>

#include "Bytes.h"

namespace ktl {
namespace {

// True where the bytes from the first beyond ASCII on are UTF-8, but for a
// character the end may cut.
bool LooksLikeUtf8(std::string_view bytes) {
    for (std::size_t index = 0; index < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[index]);
        const std::size_t length = lead < 0x80                    ? 1
                                   : lead >= 0xC2 && lead <= 0xDF ? 2
                                   : lead >= 0xE0 && lead <= 0xEF ? 3
                                   : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                                  : 0;
        if (length == 0) {
            return false;
        }
        for (std::size_t next = 1; next < length; ++next) {
            if (index + next == bytes.size()) {
                return true;
            }
            if ((static_cast<unsigned char>(bytes[index + next]) & 0xC0) != 0x80) {
                return false;
            }
        }
        index += length;
    }
    return true;
}

}  // namespace

std::optional<TCsvEncoding> EncodingOfBytes(std::string_view bytes) {
    const std::size_t beyond = bytes::FirstBeyondAscii(bytes);
    if (beyond == std::string_view::npos) {
        return std::nullopt;
    }
    return LooksLikeUtf8(bytes.substr(beyond)) ? TCsvEncoding::Utf8 : TCsvEncoding::Windows1250;
}

}  // namespace ktl
