// The libcsv parser, over one text of whole rows at a time.
#pragma once

#include <csv.h>

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

#include "CsvFormat.h"

namespace ktl {

// A row's receiver.
class TCsvRowSink {
public:
    virtual ~TCsvRowSink() = default;
    // The next row, its fields in UTF-8 and its Line counted from the
    // text's first line, 1.
    virtual void Row(const TCsvRow& row) = 0;
};

// No row of a catalogue comes near it: a row that has not ended by then is
// not read on.
inline constexpr std::size_t CsvRowLimit = std::size_t{1} << 20;

// Reads one text of whole rows into rows, a line at a time so that each
// row knows the line it starts on, counted from the text's first.
class TChunkParser {
public:
    TChunkParser(char delimiter, bool windows1250, TCsvRowSink& rows);
    ~TChunkParser();
    TChunkParser(const TChunkParser&) = delete;
    TChunkParser& operator=(const TChunkParser&) = delete;

    // How the text ended: its lines, and the failure that ended it early, if any.
    struct TEnd {
        std::size_t Lines = 0;
        std::size_t FailedLine = 0;
        std::string Failure;  // "field 3: ...", or empty
        std::exception_ptr WorkFailure;
    };

    // What follows a text of rows.
    enum class TFollows {
        Row,      // the next row: the text ends where a row does
        Nothing,  // the end of the file: a quoted field left open is a failure
        More,     // more of its last row, which is too long to be read on
    };

    // The text's rows.
    TEnd Parse(std::string_view text, TFollows follows);

private:
    bool Feed(std::string_view bytes);
    TEnd Failed(bool atEnd);
    static void OnField(void* data, std::size_t size, void* self);
    static void OnRowEnd(int, void* self);

    csv_parser parser_{};
    bool windows1250_;
    TCsvRowSink& rows_;
    TCsvRow row_;
    std::size_t line_ = 1;
    std::size_t lastLine_ = 1;
    std::exception_ptr workFailure_;
};

}  // namespace ktl
