// A record written as a CSV row.
#pragma once

#include <string>

#include "PanelType.h"
#include "RecordFormats.h"

namespace ktl {

enum class TCsvEncoding { Utf8, Windows1250 };

struct TCsvStyle {
    char Delimiter = ',';
    TCsvEncoding Encoding = TCsvEncoding::Utf8;
};

// Rows end in CR LF; a field holding the delimiter, a quote or a line end
// is quoted, its quotes doubled. Throws std::invalid_argument naming the
// field where a text cannot be written in Windows-1250.
void AppendCsvHeader(std::string& out, const TCsvStyle& style);
void AppendCsvRecord(std::string& out, const katalog::TPanelType& type, const TCsvStyle& style);

}  // namespace ktl
