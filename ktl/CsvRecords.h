// A CSV's rows as catalogue records: each row checked as build and check
// take it, the records and what was found handed on in row order.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "CsvFormat.h"
#include "RecordChecks.h"

namespace ktl {

// What the reading of a CSV hands on, on the calling thread, in row order.
class TCsvRecordSink {
public:
    virtual ~TCsvRecordSink() = default;
    // A finding, its Record the row's line (the header is line 1), or 0
    // where the message names its own place: a row refused (not Warning),
    // or a warning of a record made.
    virtual void Found(TFinding finding) = 0;
    // The records of rows that follow every row before them made a record
    // and Wanted() held: whole records, one after another.
    virtual void Records(std::string_view bytes) = 0;
    // Whether records are still wanted; read after the findings of the rows
    // before them.
    virtual bool Wanted() const = 0;
};

// Which findings beyond the refusals are handed on.
enum class TCsvChecks {
    Build,  // the warnings of a build
    All,    // all that check finds in a catalogue
};

struct TCsvRecordsEnd {
    bool HeaderSeen = false;
    std::size_t Records = 0;    // rows that made a record
    std::size_t EmptyRows = 0;  // rows of nothing but empty cells, skipped
};

// Reads the CSV (or, where standardInput, the standard input, named
// csvName): the header names the columns, each row after it is a record.
// A fault of the file's form (quoting, reading) is a finding with no row
// that ends the reading.
TCsvRecordsEnd ReadCsvRecords(const std::string& csvName, bool standardInput,
                              const TCsvReading& reading, TCsvChecks checks, TCsvRecordSink& sink);

// Whether the file is a CSV rather than a catalogue: named *.csv, or text
// whose first line holds a , or a ;.
bool IsCsvFile(const std::string& fileName);

}  // namespace ktl
