// How a CSV's texts are encoded, told from its bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "CsvWriting.h"

namespace ktl {

// From the first bytes beyond ASCII: UTF-8 where they are UTF-8 (but for a
// character the end may cut), else Windows-1250, as a Central European
// spreadsheet saves it; nothing where every byte is ASCII.
std::optional<katalog::TCsvEncoding> EncodingOfBytes(std::string_view bytes);

// The same from every byte of a file, fed a piece at a time: UTF-8 where
// all of them are, else Windows-1250. A few letters of Windows-1250 are
// UTF-8 by chance ("ÓŽ" are UTF-8's bytes of a Cyrillic letter); a whole
// file of them seldom is.
class TUtf8Validity {
public:
    void Feed(std::string_view bytes);
    std::optional<katalog::TCsvEncoding> Encoding() const;
    // Once a byte is no UTF-8, nothing after it can change the answer.
    bool Decided() const { return !valid_; }

private:
    bool beyondAscii_ = false;
    bool valid_ = true;
    std::string carry_;  // the start of a character the last piece cut
};

// Whether bytes taken as Windows-1250 read as UTF-8 instead: they hold a
// character of more than one byte, and every one beyond ASCII is UTF-8 of a
// character a catalogue can hold.
bool ReadsAsUtf8(std::string_view bytes);

}  // namespace ktl
