/*
 * Maps a CSV header onto the record's fields, then turns each later row into one record through
 * that map. TColumns::Read has to succeed first, because EncodeRow takes every cell by the column
 * found there and expects each field to have one. Faults do not throw out of either step: a bad
 * header comes back as one message, a bad row as calls to the problem callback and a refused
 * result. Cells that are not plain digits pass through a more lenient number reading before they
 * are refused.
 */
#include "CsvRows.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "Letters.h"
#include "RecordFormats.h"

namespace ktl {

// Returns nothing on success, otherwise one message that holds all the header's faults together.
// After a fault columns_ and byColumn_ have not been set from this header, so no row may be
// encoded with it.
std::optional<std::string> TColumns::Read(const TCsvRow& header) {
    column_.fill(NoColumn);
    std::string unknown;
    std::string twice;
    // Columns with no name after the last named one, as spreadsheets
    // save them: spare, to be left empty.
    named_ = header.Fields.size();
    // For the header "Name,Width,," this leaves named_ at 2. An empty name between two named
    // columns is not spare and is looked up below like any other.
    while (named_ > 0 && header.Fields[named_ - 1].empty()) {
        --named_;
    }
    for (std::size_t column = 0; column < named_; ++column) {
        const std::string& name = header.Fields[column];
        std::size_t field = 0;
        while (field < FieldCount && !katalog::EqualIgnoringAsciiCase(
                                         name, katalog::RecordFields[field].Layout.FieldName)) {
            ++field;
        }
        if (field == FieldCount) {
            unknown += (unknown.empty() ? "" : ", ") + ("\"" + name + "\"");
        } else if (column_[field] != NoColumn) {
            // The first column of that name keeps the field; the repeat is only reported.
            twice += (twice.empty() ? "" : ", ") + name;
        } else {
            column_[field] = column;
        }
    }
    std::string missing;
    for (std::size_t field = 0; field < FieldCount; ++field) {
        if (column_[field] == NoColumn) {
            missing += (missing.empty() ? "" : ", ") +
                       std::string(katalog::RecordFields[field].Layout.FieldName);
        }
    }
    // Spare columns beyond the fields kept are as spare, where they
    // are empty.
    if (unknown.empty() && twice.empty() && missing.empty() && header.TextBeyondKept == 0) {
        // The full width, spare columns included, since EncodeRow compares each row's width with
        // it.
        columns_ = header.Columns;
        for (std::size_t field = 0; field < FieldCount; ++field) {
            byColumn_[field] = field;
        }
        // With fields 0, 1 and 2 in columns 2, 0 and 1, byColumn_ begins 1, 2, 0. No two fields
        // share a column here, so the order is unambiguous.
        std::sort(byColumn_.begin(), byColumn_.end(), [this](std::size_t left, std::size_t right) {
            return column_[left] < column_[right];
        });
        return std::nullopt;
    }
    std::string problems;
    const auto add = [&problems](const std::string& what, const std::string& names) {
        if (!names.empty()) {
            problems += (problems.empty() ? "" : "; ") + what + names;
        }
    };
    add("unknown columns ", unknown);
    add("columns named twice ", twice);
    add("missing columns ", missing);
    // Zero means no such text; any other value is the zero-based column, as ColumnLetters takes
    // it.
    if (header.TextBeyondKept != 0) {
        add("a column named beyond the " + std::to_string(CsvColumnLimit) + "th, ",
            ColumnLetters(header.TextBeyondKept));
    }
    std::string all;
    for (const std::string& name : FieldNames()) {
        all += (all.empty() ? "" : ", ") + name;
    }
    return problems + " (a header of the columns " + all + ", in any order, is expected)";
}

std::string ColumnLetters(std::size_t column) {
    std::string letters;
    // Letters have no zero digit, hence the number - 1 at each step. Column 27 starts as 28: 27 %
    // 26 gives B, 27 / 26 leaves 1, which gives A, so "AB". Column 25 is "Z" and column 26 "AA".
    for (std::size_t number = column + 1; number > 0; number = (number - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (number - 1) % 26));
    }
    return letters;
}

namespace {

// What a whole number's field holds, for the message on a fraction.
std::string WholeUnits(std::string_view field) {
    if (field == "Width" || field == "Height") {
        return "whole millimetres";
    }
    if (field == "Weight") {
        return "whole kilograms";
    }
    if (field == "FullViewAngle") {
        return "whole degrees";
    }
    return "whole numbers";
}

// A whole number as spreadsheets write one: spaces around it, a space or a
// no-break space between groups of three digits ("1 020"), a fraction of
// zeros ("1020.0", "1020,0"), but for three, which may group thousands.
// The plain digits and their sign; nothing
// where the text is none, and `fraction` set where only a fraction that is
// not zero keeps it from being one.
std::optional<std::string> SpreadsheetInteger(std::string_view text, bool& fraction) {
    fraction = false;
    const auto trim = [&text](std::string_view space) {
        bool trimmed = true;
        while (trimmed) {
            trimmed = false;
            if (text.starts_with(space)) {
                text.remove_prefix(space.size());
                trimmed = true;
            }
            if (text.ends_with(space)) {
                text.remove_suffix(space.size());
                trimmed = true;
            }
        }
    };
    // Each kind of space is trimmed in turn, so one kind inside another needs a second round: a
    // space behind a leading no-break space is only exposed once the latter is gone.
    for (int round = 0; round < 2; ++round) {
        for (const std::string_view space : {" ", "\t", "\u00A0", "\u202F"}) {
            trim(space);
        }
    }
    std::string digits;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        // A plus is dropped because std::from_chars accepts only a minus.
        if (text.front() == '-') {
            digits += '-';
        }
        text.remove_prefix(1);
    }
    // Groups of three after the first, each after one separator.
    std::size_t group = 0;
    bool grouped = false;
    while (!text.empty() && text.front() >= '0' && text.front() <= '9') {
        digits += text.front();
        text.remove_prefix(1);
        ++group;
        for (const std::string_view space : {" ", "\u00A0", "\u202F"}) {
            // A separator is consumed only when a digit follows. In "12 kg" the space stays, and
            // the text left over refuses the cell at the end.
            if (text.starts_with(space) && text.size() > space.size() &&
                text[space.size()] >= '0' && text[space.size()] <= '9') {
                // group counts the digits since the last separator: one to three before the first,
                // exactly three afterwards. "1 020" passes, "1020 300" stops here with 4, and "1
                // 20" fails after the loop with a last group of 2.
                if ((grouped && group != 3) || (!grouped && group > 3)) {
                    return std::nullopt;
                }
                text.remove_prefix(space.size());
                grouped = true;
                group = 0;
                break;
            }
        }
    }
    if (digits.empty() || digits == "-" || (grouped && group != 3)) {
        return std::nullopt;
    }
    if (!text.empty() && (text.front() == '.' || text.front() == ',')) {
        const std::string_view rest = text.substr(1);
        if (rest.empty() ||
            !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return std::nullopt;
        }
        // Tested before the length, so "10,5" and "1,250" both set fraction, while "1,000" is
        // refused without it.
        if (rest.find_first_not_of('0') != std::string_view::npos) {
            fraction = true;
            return std::nullopt;
        }
        // "1,000" and "1.000" may be a thousand as well as one: neither.
        if (rest.size() == 3) {
            return std::nullopt;
        }
        text = {};
    }
    if (!text.empty()) {
        return std::nullopt;
    }
    return digits;
}

}  // namespace

// Goes on after a bad cell so that one pass reports all of the row's problems. The record is
// complete only when the result is Record; a refused row may leave it partly filled.
TRowKind EncodeRow(const TCsvRow& row, const TColumns& columns, bool spreadsheetForm,
                   katalog::TRecordBytes& record, const TRowProblem& problem) {
    // A row of nothing but empty cells, as spreadsheets save between
    // tables: no type, and no fault.
    if (std::all_of(row.Fields.begin(), row.Fields.end(),
                    [](const std::string& field) { return field.empty(); })) {
        // Decided before the width is compared, so a blank line with a single empty cell is
        // skipped under a header of any width.
        return TRowKind::Empty;
    }
    // With another width the cells may have shifted, so they are not judged one by one. Equal
    // widths are also what the indexing of row.Fields by the header's columns rests on.
    if (row.Columns != columns.Columns()) {
        problem("", std::to_string(row.Columns) + " columns, " + std::to_string(columns.Columns()) +
                        " expected, as in the header");
        return TRowKind::Refused;
    }
    record = {};
    bool valid = true;
    // In the order a spreadsheet shows the columns, so that its messages do.
    for (const std::size_t field : columns.FieldsByColumn()) {
        const katalog::TFieldLayout& layout = katalog::RecordFields[field].Layout;
        const std::size_t column = columns.ColumnOf(field);
        const std::string& text = row.Fields[column];
        const auto columnText = [&] {
            return ColumnLetters(column) + " (" + layout.FieldName + "): ";
        };
        if (layout.Kind == katalog::TFieldKind::Text) {
            try {
                katalog::EncodeText(record, layout,
                                    spreadsheetForm ? katalog::WithoutFormulaGuard(text) : text);
            } catch (const std::invalid_argument& error) {
                // The encoder's exception ends here as a problem of this cell, and the next column
                // is still read.
                problem(layout.FieldName, columnText() + error.what());
                valid = false;
            }
            continue;
        }
        // The quick reading counts only if it consumes the whole text: "12.5" stops at the point
        // and "+5" does not start, so both go on to SpreadsheetInteger.
        std::int32_t value = 0;
        // Most cells are plain digits: read as they are.
        if (const auto [plainEnd, plain] =
                std::from_chars(text.data(), text.data() + text.size(), value);
            plain == std::errc{} && plainEnd == text.data() + text.size()) {
            katalog::EncodeInteger(record, layout, value);
            continue;
        }
        bool fraction = false;
        const std::optional<std::string> digits = SpreadsheetInteger(text, fraction);
        // Without digits an invalid_argument result is made up, so that the checks below handle
        // both outcomes alike.
        const auto [end, result] =
            digits ? std::from_chars(digits->data(), digits->data() + digits->size(), value)
                   : std::from_chars_result{nullptr, std::errc::invalid_argument};
        // "3 000 000 000" has valid digits but exceeds 2147483647, so it is reported as out of
        // range and not as a malformed number.
        if (digits && result == std::errc::result_out_of_range) {
            problem(layout.FieldName,
                    columnText() + "\"" + text + "\" is outside the 32-bit signed range");
            valid = false;
        } else if (!digits || result != std::errc{} || end != digits->data() + digits->size()) {
            // For "10,5" under Width the message ends with ": Width holds whole millimetres"; for
            // "abc" it stops at "is not a whole number".
            problem(layout.FieldName, columnText() + "\"" + text + "\" is not a whole number" +
                                          (fraction ? std::string(": ") + layout.FieldName +
                                                          " holds " + WholeUnits(layout.FieldName)
                                                    : std::string()));
            valid = false;
        } else {
            katalog::EncodeInteger(record, layout, value);
        }
    }
    // Runs to the cells the row kept, which may be fewer than its columns; text further out is
    // known only by TextBeyondKept, so its message cannot quote it.
    for (std::size_t column = columns.Named(); column < row.Fields.size(); ++column) {
        if (!row.Fields[column].empty()) {
            problem("",
                    ColumnLetters(column) + ": \"" + row.Fields[column] +
                        "\" is under no heading; the columns after the last heading stay empty");
            valid = false;
        }
    }
    if (row.TextBeyondKept != 0) {
        problem("", ColumnLetters(row.TextBeyondKept) +
                        ": a text under no heading; the columns after the last heading stay empty");
        valid = false;
    }
    return valid ? TRowKind::Record : TRowKind::Refused;
}

}  // namespace ktl
