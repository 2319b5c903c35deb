// The catalogue's CSV form (RFC 4180): a header of the field names in record
// order, then a row per record.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Commands.h"

namespace ktl {

// Appends one row, quoting the fields that need it, ended by CRLF.
void AppendCsvRow(std::string& out, const std::vector<std::string>& fields);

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

// Reads the CSV file, or the standard input, row by row and hands each row
// to onRow. Lines end in LF, CR LF or CR alone; spaces are part of a field,
// as RFC 4180 has it; a leading UTF-8 byte-order mark is skipped. Throws
// CsvError naming the file (fileName) and the line on malformed quoting, on
// a field longer than CsvFieldLimit (none of it kept past the limit), or
// when the file cannot be read.
void ReadCsvFile(const std::string& fileName, bool standardInput,
                 const std::function<void(const CsvRow&)>& onRow);

}  // namespace ktl
