/*
 * Runs libcsv over one text, a line at a time, and hands each finished row to a sink in UTF-8.
 * Parse cuts the lines and Feed passes them to csv_parse, which calls back into OnField and
 * OnRowEnd to fill row_ and send it on. Both callbacks read line_, so Parse moves it on only after
 * a line has been fed. An exception from the sink waits in workFailure_ until Parse returns it in
 * TEnd. One object serves one text, as Parse clears neither a failure nor a half-read row.
 */
#include "CsvParser.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "CodePage.h"
#include "CsvEncoding.h"

namespace ktl {
namespace {

// Line breaks in text: CR LF, CR and LF each count once.
std::size_t LineBreaks(std::string_view text) {
    std::size_t breaks = 0;
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] == '\n' ||
            (text[index] == '\r' && (index + 1 == text.size() || text[index + 1] != '\n'))) {
            ++breaks;
        }
    }
    return breaks;
}

// With no character counted as a space, libcsv keeps blanks around unquoted fields, which it would
// otherwise trim.
int NoSpaces(unsigned char) { return 0; }

// The parser's field buffer grows to CsvFieldLimit and no further: a field
// that would need more fails the parse there.
void* LimitedRealloc(void* memory, std::size_t size) {
    // A refusal leaves the old block in place, so Failed can still quote the start of the field
    // from it.
    return size > CsvFieldLimit ? nullptr : std::realloc(memory, size);
}

}  // namespace

TChunkParser::TChunkParser(char delimiter, bool windows1250, TCsvRowSink& rows)
    : windows1250_(windows1250), rows_(rows) {
    if (csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI) != 0) {
        throw TCommandFailure("cannot start the CSV parser");
    }
    csv_set_space_func(&parser_, NoSpaces);
    csv_set_realloc_func(&parser_, LimitedRealloc);
    csv_set_blk_size(&parser_, 64);
    csv_set_delim(&parser_, static_cast<unsigned char>(delimiter));
}

TChunkParser::~TChunkParser() { csv_free(&parser_); }

TChunkParser::TEnd TChunkParser::Parse(std::string_view text, TFollows follows) {
    line_ = 1;
    for (std::size_t start = 0; start < text.size();) {
        // The line ends at the first LF or CR.
        std::size_t end = std::min(text.find('\n', start), text.size());
        // Searching only up to the LF finds the earlier of the two: in "a\r\nb" the LF is at 2 and
        // the CR at 1, so end becomes 1, then 3 past the pair.
        if (const void* cr = std::memchr(text.data() + start, '\r', end - start)) {
            end = static_cast<std::size_t>(static_cast<const char*>(cr) - text.data());
        }
        const bool lineEnd = end < text.size();
        if (lineEnd) {
            end += text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1;
        }
        if (!Feed(text.substr(start, end - start))) {
            return Failed(false);
        }
        // After a final line end line_ is already one past the text, so an unclosed quote is
        // reported at lastLine_ instead.
        lastLine_ = line_;
        line_ += lineEnd ? 1 : 0;
        start = end;
    }
    if (follows == TFollows::More) {
        TEnd end;
        // row_.Line belongs to this row only once its first field is complete; until then it is
        // still the previous row's.
        end.FailedLine = row_.Columns > 0 ? row_.Line : line_;
        end.Failure = "a row of more than " + std::to_string(CsvRowLimit >> 20) +
                      " MiB, longer than any row of the catalogue";
        return end;
    }
    // A last row without a line end reaches the callbacks only here.
    if (csv_fini(&parser_, OnField, OnRowEnd, this) != 0 && follows == TFollows::Nothing) {
        return Failed(true);
    }
    TEnd end;
    end.Lines = line_ - 1;
    end.WorkFailure = workFailure_;
    return end;
}

// libcsv stops short of the full size on bad input, but knows nothing of a sink's failure, so that
// is checked as well.
bool TChunkParser::Feed(std::string_view bytes) {
    return csv_parse(&parser_, bytes.data(), bytes.size(), OnField, OnRowEnd, this) ==
               bytes.size() &&
           !workFailure_;
}

TChunkParser::TEnd TChunkParser::Failed(bool atEnd) {
    TEnd end;
    end.WorkFailure = workFailure_;
    if (workFailure_) {
        return end;
    }
    end.FailedLine = atEnd ? lastLine_ : line_;
    // Columns counts finished fields: with two done, the fault is in field 3.
    const std::string field = "field " + std::to_string(row_.Columns + 1);
    if (csv_error(&parser_) == CSV_ENOMEM) {
        const std::string_view start(reinterpret_cast<const char*>(parser_.entry_buf),
                                     std::min<std::size_t>(parser_.entry_pos, 40));
        end.Failure = field + ": longer than any column holds: \"" + std::string(start) + "\"...";
    } else if (atEnd) {
        end.Failure = "the file ends inside a quoted field, which has no closing quote";
    } else {
        end.Failure = field +
                      ": a quote inside a field that is not quoted, or text after a field's "
                      "closing quote (a field that holds quotes is quoted whole, with each of "
                      "its quotes doubled)";
    }
    return end;
}

void TChunkParser::OnField(void* data, std::size_t size, void* self) {
    auto& parser = *static_cast<TChunkParser*>(self);
    TCsvRow& row = parser.row_;
    const std::size_t column = row.Columns++;
    if (column >= CsvColumnLimit) {
        // Fields beyond any row's are only counted, and whether they hold text.
        if (size > 0 && row.TextBeyondKept == 0) {
            // The index is at least CsvColumnLimit here, so 0 is free to mean none.
            row.TextBeyondKept = column;
        }
        return;
    }
    if (row.Fields.size() <= column) {
        row.Fields.emplace_back();
    }
    std::string& field = row.Fields[column];
    field.clear();
    if (data != nullptr && parser.windows1250_) {
        katalog::AppendWindows1250Text(field, static_cast<const unsigned char*>(data), size);
        // This tests the raw bytes, as the converted field is always UTF-8.
        row.ReadsAsUtf8 =
            row.ReadsAsUtf8 || ReadsAsUtf8(std::string_view(static_cast<const char*>(data), size));
    } else if (data != nullptr) {
        field.assign(static_cast<const char*>(data), size);
    }
    if (column == 0) {
        // A quoted first field may span lines; the row starts where it does.
        row.Line = parser.line_ - LineBreaks(field);
    }
}

void TChunkParser::OnRowEnd(int, void* self) {
    auto& parser = *static_cast<TChunkParser*>(self);
    TCsvRow& row = parser.row_;
    if (row.Columns == 0) {
        row.Line = parser.line_;
    }
    // The fields kept, without a second copy of them: the strings stay
    // for the next row.
    const std::size_t kept = std::min(row.Columns, CsvColumnLimit);
    std::vector<std::string> spare;
    // After a row of five fields, a row of three would still show two old ones; they are set aside
    // for the call and put back below.
    if (row.Fields.size() > kept) {
        spare.assign(
            std::make_move_iterator(row.Fields.begin() + static_cast<std::ptrdiff_t>(kept)),
            std::make_move_iterator(row.Fields.end()));
        row.Fields.resize(kept);
    }
    // No failure of the work may pass through the parser's own code.
    if (!parser.workFailure_) {
        try {
            parser.rows_.Row(row);
        } catch (...) {
            parser.workFailure_ = std::current_exception();
        }
    }
    for (std::string& field : spare) {
        row.Fields.push_back(std::move(field));
    }
    row.Columns = 0;
    row.ReadsAsUtf8 = false;
    row.TextBeyondKept = 0;
}

}  // namespace ktl
