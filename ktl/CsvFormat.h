// The catalogue's CSV form (RFC 4180): a header of the field names, then a
// row per record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CsvWriting.h"
#include "Failure.h"

namespace ktl {

// The most any field holds, in bytes of UTF-8: the longest text of a
// record has 103 characters, of three bytes at most each.
inline constexpr std::size_t CsvFieldLimit = 320;
// The most fields of a row that are kept; the rest are only counted.
inline constexpr std::size_t CsvColumnLimit = 64;

struct TCsvRow {
    std::size_t Line = 0;  // where the row starts, counting from 1
    std::vector<std::string> Fields;
    std::size_t Columns = 0;  // all of them, also those beyond the kept
    // Read as Windows-1250, a field of it reads as UTF-8 instead.
    bool ReadsAsUtf8 = false;
    // The first of the fields beyond the kept that holds text, counting
    // from 0; 0 where none does.
    std::size_t TextBeyondKept = 0;
};

// A CSV that cannot be read on: its file, line and what is wrong.
class TCsvError : public TCommandFailure {
public:
    using TCommandFailure::TCommandFailure;
};

// How a CSV is read.
struct TCsvReading {
    // , or ;, or 0 for the first of them on the first line (, where none).
    char Delimiter = '\0';
    // Where none is given: UTF-8 where the file begins with its byte-order
    // mark, or where its first bytes beyond ASCII are UTF-8; else
    // Windows-1250, as a Central European spreadsheet saves it.
    std::optional<katalog::TCsvEncoding> Encoding;
    // Now and then: the bytes read so far, of how many (0 where that cannot
    // be told), and the lines.
    std::function<void(std::uint64_t done, std::uint64_t total, std::size_t lines)> Progress;
};

}  // namespace ktl
