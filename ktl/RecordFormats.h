// A record as ktl writes it for other programs as JSON, and what its CSV
// form shares with it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "PanelType.h"

namespace ktl {

// The field names, in record order: the CSV header and the JSON members.
std::vector<std::string> FieldNames();

// The whole number in decimal digits.
void AppendInteger(std::string& out, long long value);

// A JSON string: quotes and backslashes escaped, and the control characters.
void AppendJsonString(std::string& out, std::string_view text);

// {"Name":"R80x8I","Width":840,...}: every field by its name, texts as JSON
// strings (control characters escaped), integers in decimal.
void AppendJsonRecord(std::string& out, const katalog::TPanelType& type);

}  // namespace ktl
