// How a CSV's texts are encoded, told from its bytes.
#pragma once

#include <optional>
#include <string_view>

#include "CsvWriting.h"

namespace ktl {

// From the first bytes beyond ASCII: UTF-8 where they are UTF-8 (but for a
// character the end may cut), else Windows-1250, as a Central European
// spreadsheet saves it; nothing where every byte is ASCII.
std::optional<katalog::TCsvEncoding> EncodingOfBytes(std::string_view bytes);

}  // namespace ktl
