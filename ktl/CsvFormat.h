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

#include "Commands.h"
#include "RecordFormats.h"

namespace ktl {

// The most any field holds, in bytes of UTF-8: the longest text of a
// record has 103 characters, of three bytes at most each.
inline constexpr std::size_t CsvFieldLimit = 320;
// The most fields of a row that are kept; the rest are only counted.
inline constexpr std::size_t CsvColumnLimit = 64;

struct CsvRow {
    std::size_t Line = 0;  // where the row starts, counting from 1
    std::vector<std::string> Fields;
    std::size_t Columns = 0;  // all of them, also those beyond the kept
};

// A CSV that cannot be read on: its file, line and what is wrong.
class CsvError : public CommandFailure {
public:
    using CommandFailure::CommandFailure;
};

// How a CSV is read.
struct TCsvReading {
    // , or ;, or 0 for the first of them on the first line (, where none).
    char Delimiter = '\0';
    // Where none is given: UTF-8 where the file begins with its byte-order
    // mark, or where its first bytes beyond ASCII are UTF-8; else
    // Windows-1250, as a Central European spreadsheet saves it.
    std::optional<TCsvEncoding> Encoding;
    // Now and then: the bytes read so far, of how many (0 where that cannot
    // be told), and the lines.
    std::function<void(std::uint64_t done, std::uint64_t total, std::size_t lines)> Progress;
};

// Work on a CSV's rows. A CSV is read in chunks of whole rows, several at a
// time on workers, each chunk's rows into the chunk's part; the parts are
// then taken on the calling thread, the chunks in file order.
class TCsvWork {
public:
    virtual ~TCsvWork() = default;
    // On the calling thread, before any other: the first row, the header.
    virtual void Header(const CsvRow& header) = 0;
    // Before the first chunk: the parts are 0 up to parts - 1.
    virtual void Begin(std::size_t parts) = 0;
    // On a worker: the next row of the chunk whose part this is, its fields
    // in UTF-8 and its Line counted from the chunk's first line, 1.
    virtual void Row(std::size_t part, const CsvRow& row) = 0;
    // On the calling thread, in file order: the chunk whose part this is,
    // and the line of the file its first line is. False ends the reading.
    virtual bool Take(std::size_t part, std::size_t firstLine) = 0;
};

// Reads the CSV file, or the standard input, through the work. Lines end in
// LF, CR LF or CR alone; spaces are part of a field, as RFC 4180 has it; a
// leading UTF-8 byte-order mark is skipped. Throws CsvError naming the file
// (fileName), the line and the field on malformed quoting, on a field
// longer than CsvFieldLimit (none of it kept past the limit) or a row
// longer than 1 MiB, after the rows before it were taken; and where the
// file cannot be read.
void ReadCsvFile(const std::string& fileName, bool standardInput, const TCsvReading& reading,
                 TCsvWork& work);

}  // namespace ktl
