// A record written as a CSV row, as ktl dump writes it and ktl build reads
// it: a header of the field names, then a row per record.
#pragma once

#include <string>
#include <string_view>

#include "PanelType.h"

namespace katalog {

enum class TCsvEncoding { Utf8, Windows1250 };

struct TCsvStyle {
    char Delimiter = ',';
    TCsvEncoding Encoding = TCsvEncoding::Utf8;
    // For a spreadsheet: a text that begins with a formula's first
    // character (= + - @) or an apostrophe gets an apostrophe before it,
    // so that the spreadsheet shows it as the text it is.
    bool GuardFormulas = false;
};

// Whether a text begins as a spreadsheet's formula does: with =, +, - or @.
bool LooksLikeFormula(std::string_view text);
// The text as a spreadsheet's form of the CSV holds it, and back.
std::string WithFormulaGuard(std::string_view text);
std::string_view WithoutFormulaGuard(std::string_view text);

// Rows end in CR LF; a field holding the delimiter, a quote or a line end
// is quoted, its quotes doubled. Throws std::invalid_argument naming the
// field where a text cannot be written in Windows-1250.
void AppendCsvHeader(std::string& out, const TCsvStyle& style);
void AppendCsvRecord(std::string& out, const TPanelType& type, const TCsvStyle& style);

}  // namespace katalog
