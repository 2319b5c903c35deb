// A CSV's header and rows as the catalogue takes them: which column holds
// each field, and each row checked and made a record.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "CsvFormat.h"
#include "Record.h"

namespace ktl {

inline constexpr std::size_t FieldCount = std::size(katalog::RecordFields);

// The column as a spreadsheet shows it: A to Z, then AA, AB, ...
std::string ColumnLetters(std::size_t column);

// Which column of the CSV holds each field, from the header: the columns
// in any order, their names as dump writes them, letter case aside.
class TColumns {
public:
    // An error that names every column unknown or missing, if any.
    // Nothing where the header names every field once, its columns in
    // any order and empty ones after the last; else what is wrong.
    std::optional<std::string> Read(const TCsvRow& header);
    std::size_t Columns() const { return columns_; }
    // The columns with names; those after them are spare.
    std::size_t Named() const { return named_; }
    std::size_t ColumnOf(std::size_t field) const { return column_[field]; }
    // The column of the field of this name; past the last for none.
    std::size_t ColumnOfField(std::string_view name) const {
        for (std::size_t field = 0; field < FieldCount; ++field) {
            if (name == katalog::RecordFields[field].Layout.FieldName) {
                return column_[field];
            }
        }
        return static_cast<std::size_t>(-1);
    }
    // The fields as their columns come, left to right.
    const std::array<std::size_t, FieldCount>& FieldsByColumn() const { return byColumn_; }

private:
    static constexpr std::size_t NoColumn = static_cast<std::size_t>(-1);
    std::array<std::size_t, FieldCount> column_{};
    std::array<std::size_t, FieldCount> byColumn_{};
    std::size_t columns_ = 0;
    std::size_t named_ = 0;
};

// What a row is: a record, nothing, or refused for the problems it has.
enum class TRowKind { Record, Empty, Refused };

// A problem of a row: the field it is about ("" for the row's), and what
// is wrong, after the row's place.
using TRowProblem = std::function<void(std::string field, std::string problem)>;

// Validates one CSV row and encodes it into record, each problem to
// problem. In the spreadsheet's form, a text that begins with the
// apostrophe written before a text a spreadsheet would take for a formula
// is taken without it.
TRowKind EncodeRow(const TCsvRow& row, const TColumns& columns, bool spreadsheetForm,
                   katalog::TRecordBytes& record, const TRowProblem& problem);

}  // namespace ktl
