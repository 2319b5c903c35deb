// A record written as a CSV row, as ktl dump writes it and ktl build reads
// it: a header of the field names, then a row per record.
#pragma once

#include <string>

#include "PanelType.h"

namespace katalog {

enum class TCsvEncoding { Utf8, Windows1250 };

struct TCsvStyle {
    char Delimiter = ',';
    TCsvEncoding Encoding = TCsvEncoding::Utf8;
};

// Rows end in CR LF; a field holding the delimiter, a quote or a line end
// is quoted, its quotes doubled. Throws std::invalid_argument naming the
// field where a text cannot be written in Windows-1250.
void AppendCsvHeader(std::string& out, const TCsvStyle& style);
void AppendCsvRecord(std::string& out, const TPanelType& type, const TCsvStyle& style);

}  // namespace katalog
