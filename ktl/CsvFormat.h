// The catalogue's CSV form (RFC 4180): a header of the field names in record
// order, then a row per record.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ktl {

// Appends one row, quoting the fields that need it, ended by CRLF.
void AppendCsvRow(std::string& out, const std::vector<std::string>& fields);

struct CsvRow {
    std::size_t Line = 0;  // where the row starts, counting from 1
    std::vector<std::string> Fields;
};

// Reads the CSV file row by row and hands each row to onRow. Spaces are part
// of a field, as RFC 4180 has it; a leading UTF-8 byte-order mark is
// skipped. Throws CommandFailure naming the file and line on malformed
// quoting or when the file cannot be read.
void ReadCsvFile(const std::string& fileName, const std::function<void(const CsvRow&)>& onRow);

}  // namespace ktl
