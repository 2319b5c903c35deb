/*
 * Tells UTF-8 from Windows-1250 by trying to decode the bytes as UTF-8 from the first one beyond
 * ASCII. EncodingOfBytes judges a single stretch of bytes, and TUtf8Validity judges a whole file
 * from pieces that must be fed in order. ReadsAsUtf8 is stricter, as it also asks that the code
 * page has each character.
 */
#include "CsvEncoding.h"

#include <cstddef>

#include "Bytes.h"
#include "CodePage.h"
#include "Utf8.h"

namespace ktl {
namespace {

// True where the bytes from the first beyond ASCII on are UTF-8, but for a
// character the end may cut; with plausible, of characters the catalogue's
// code page has.
bool LooksLikeUtf8(std::string_view bytes, bool plausible = false) {
    for (std::size_t index = 0; index < bytes.size();) {
        const katalog::TUtf8Character character = katalog::DecodeUtf8(bytes, index);
        if (character.Cut) {
            return true;
        }
        if (character.Length == 0) {
            return false;
        }
        if (plausible && character.Length > 1 &&
            !katalog::TryEncodeText(bytes.substr(index, character.Length))) {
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

bool ReadsAsUtf8(std::string_view bytes) {
    const std::size_t beyond = bytes::FirstBeyondAscii(bytes);
    if (beyond == std::string_view::npos) {
        return false;
    }
    const std::string_view rest = bytes.substr(beyond);
    const katalog::TUtf8Character first = katalog::DecodeUtf8(rest, 0);
    // LooksLikeUtf8 accepts a cut character, so without the test of the first one a lone lead byte
    // at the end would pass as UTF-8.
    return first.Length > 1 && !first.Cut && LooksLikeUtf8(rest, true);
}

void TUtf8Validity::Feed(std::string_view bytes) {
    // A character the last piece cut, completed a byte at a time.
    while (valid_ && !carry_.empty() && !bytes.empty()) {
        carry_ += bytes.front();
        bytes.remove_prefix(1);
        const katalog::TUtf8Character character = katalog::DecodeUtf8(carry_, 0);
        if (!character.Cut) {
            // The character must use up the whole carry: C5 then BE gives length 2 of 2, while C5
            // then 41 does not decode and settles the answer.
            valid_ = character.Length == carry_.size();
            carry_.clear();
        }
    }
    if (!valid_ || !carry_.empty()) {
        return;
    }
    for (std::size_t at = bytes::FirstBeyondAscii(bytes); at != std::string_view::npos;) {
        beyondAscii_ = true;
        const katalog::TUtf8Character character = katalog::DecodeUtf8(bytes, at);
        if (character.Cut) {
            // Copied, because the caller's bytes need not outlast the call.
            carry_ = std::string(bytes.substr(at));
            return;
        }
        if (character.Length == 0) {
            valid_ = false;
            return;
        }
        at += character.Length;
        // The search counts from at, so its result is added back: at 4 and next 3 give 7.
        const std::size_t next = bytes::FirstBeyondAscii(bytes.substr(at));
        at = next == std::string_view::npos ? next : at + next;
    }
}

std::optional<katalog::TCsvEncoding> TUtf8Validity::Encoding() const {
    if (!beyondAscii_) {
        return std::nullopt;
    }
    // A character still unfinished when this is asked counts against UTF-8, so ask only after the
    // last piece.
    return valid_ && carry_.empty() ? katalog::TCsvEncoding::Utf8
                                    : katalog::TCsvEncoding::Windows1250;
}

}  // namespace ktl
