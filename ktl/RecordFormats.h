// A record as ktl writes it for other programs: a CSV row or a JSON object.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "PanelType.h"

namespace ktl {

// The field names, in record order: the CSV header and the JSON members.
std::vector<std::string> FieldNames();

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

// A JSON string: quotes and backslashes escaped, and the control characters.
void AppendJsonString(std::string& out, std::string_view text);

// {"Name":"R80x8I","Width":840,...}: every field by its name, texts as JSON
// strings (control characters escaped), integers in decimal.
void AppendJsonRecord(std::string& out, const katalog::TPanelType& type);

}  // namespace ktl
