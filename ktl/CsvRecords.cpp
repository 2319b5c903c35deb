#include "CsvRecords.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "Catalogue.h"
#include "CodePage.h"
#include "CsvReading.h"
#include "Escapes.h"
#include "Letters.h"
#include "RecordFormats.h"

namespace ktl {
namespace {

constexpr std::size_t FieldCount = std::size(katalog::RecordFields);

// Which column of the CSV holds each field, from the header: the columns
// in any order, their names as dump writes them, letter case aside.
class TColumns {
public:
    // An error that names every column unknown or missing, if any.
    std::optional<std::string> Read(const TCsvRow& header) {
        column_.fill(NoColumn);
        std::string unknown;
        std::string twice;
        // Columns with no name after the last named one, as spreadsheets
        // save them: spare, to be left empty.
        named_ = header.Fields.size();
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
        if (unknown.empty() && twice.empty() && missing.empty() &&
            header.Columns == header.Fields.size()) {
            columns_ = header.Fields.size();
            for (std::size_t field = 0; field < FieldCount; ++field) {
                byColumn_[field] = field;
            }
            std::sort(byColumn_.begin(), byColumn_.end(),
                      [this](std::size_t left, std::size_t right) {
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
        std::string all;
        for (const std::string& name : FieldNames()) {
            all += (all.empty() ? "" : ", ") + name;
        }
        return problems + " (a header of the columns " + all + ", in any order, is expected)";
    }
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

// The column as a spreadsheet shows it: A to Z, then AA, AB, ...
std::string ColumnLetters(std::size_t column) {
    std::string letters;
    for (std::size_t number = column + 1; number > 0; number = (number - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (number - 1) % 26));
    }
    return letters;
}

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
    for (int round = 0; round < 2; ++round) {
        for (const std::string_view space : {" ", "\t", "\u00A0", "\u202F"}) {
            trim(space);
        }
    }
    std::string digits;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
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
            if (text.starts_with(space) && text.size() > space.size() &&
                text[space.size()] >= '0' && text[space.size()] <= '9') {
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

// What a row is: a record, nothing, or refused for the problems it has.
enum class TRowKind { Record, Empty, Refused };

// Validates one CSV row and encodes it into record; each problem goes to
// problem(field, text after the row's place), field "" where it is the
// row's.

template <typename TProblem>
TRowKind EncodeRow(const TCsvRow& row, const TColumns& columns, katalog::TRecordBytes& record,
                   TProblem&& problem) {
    // A row of nothing but empty cells, as spreadsheets save between
    // tables: no type, and no fault.
    if (std::all_of(row.Fields.begin(), row.Fields.end(),
                    [](const std::string& field) { return field.empty(); })) {
        return TRowKind::Empty;
    }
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
                katalog::EncodeText(record, layout, text);
            } catch (const std::invalid_argument& error) {
                problem(layout.FieldName, columnText() + error.what());
                valid = false;
            }
            continue;
        }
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
        const auto [end, result] =
            digits ? std::from_chars(digits->data(), digits->data() + digits->size(), value)
                   : std::from_chars_result{nullptr, std::errc::invalid_argument};
        if (digits && result == std::errc::result_out_of_range) {
            problem(layout.FieldName,
                    columnText() + "\"" + text + "\" is outside the 32-bit signed range");
            valid = false;
        } else if (!digits || result != std::errc{} || end != digits->data() + digits->size()) {
            problem(layout.FieldName, columnText() + "\"" + text + "\" is not a whole number" +
                                          (fraction ? std::string(": ") + layout.FieldName +
                                                          " holds " + WholeUnits(layout.FieldName)
                                                    : std::string()));
            valid = false;
        } else {
            katalog::EncodeInteger(record, layout, value);
        }
    }
    for (std::size_t column = columns.Named(); column < row.Fields.size(); ++column) {
        if (!row.Fields[column].empty()) {
            problem("",
                    ColumnLetters(column) + ": \"" + row.Fields[column] +
                        "\" is under no heading; the columns after the last heading stay empty");
            valid = false;
        }
    }
    return valid ? TRowKind::Record : TRowKind::Refused;
}

// The rows of a CSV: each chunk's rows encoded and checked on a worker into
// its state, then handed on in file order on the calling thread, where the
// duplicate names are found.
class TCsvRecordWork {
public:
    TCsvRecordWork(std::string csvName, TCsvChecks checks, TCsvRecordSink& sink)
        : csvName_(std::move(csvName)), checksWanted_(checks), sink_(sink) {}

    TCsvRecordsEnd Read(bool standardInput, const TCsvReading& reading) {
        try {
            ReadCsvFile(
                csvName_, standardInput, reading, [this](const TCsvRow& header) { Header(header); },
                [this] { return TChunk{*this, {}, {}, {}, {}, {}, 0, 0}; },
                [this](TChunk& chunk, std::size_t firstLine) { return Take(chunk, firstLine); });
        } catch (const TCsvError& error) {
            if (*error.what() != '\0') {
                sink_.Found({0, "", "", "csv", error.what(), false});
            }
        }
        return end_;
    }

private:
    struct TChunk {
        const TCsvRecordWork& Work;
        std::vector<unsigned char> Records;
        std::vector<TStoredName> Names;        // of each record
        std::vector<std::size_t> Lines;        // of each record, in the chunk
        std::vector<TRecordFinding> Findings;  // Record: the line in the chunk
        std::string Name;                      // decoded only for a record with findings
        std::size_t Refused = 0;
        std::size_t Empty = 0;

        void Row(const TCsvRow& row) {
            katalog::TRecordBytes record;
            const TRowKind kind =
                EncodeRow(row, Work.columns_, record, [&](std::string field, std::string problem) {
                    Findings.push_back({row.Line, false,
                                        TFinding{0, RowName(row), std::move(field), "value",
                                                 std::move(problem), false}});
                });
            if (kind == TRowKind::Empty) {
                ++Empty;
                return;
            }
            if (kind == TRowKind::Refused) {
                ++Refused;
                return;
            }
            const std::size_t first = Findings.size();
            Work.checks_.Look(record.data(), row.Line, Name, Findings);
            if (Work.checksWanted_ == TCsvChecks::Build) {
                Findings.erase(std::remove_if(Findings.begin() + static_cast<std::ptrdiff_t>(first),
                                              Findings.end(),
                                              [](const TRecordFinding& found) {
                                                  return !BuildWarnsOf(found.Finding.Kind);
                                              }),
                               Findings.end());
                // A text a build can write but a reader would trip over is
                // the maker's to judge, not the build's to refuse.
                for (auto found = Findings.begin() + static_cast<std::ptrdiff_t>(first);
                     found != Findings.end(); ++found) {
                    if (!found->Finding.Warning) {
                        found->Finding.Warning = true;
                        found->Finding.Message = "warning: " + found->Finding.Message;
                    }
                }
            }
            Names.push_back(Work.checks_.StoredName(record.data()));
            Lines.push_back(row.Line);
            if (Refused == 0 && !Work.failed_) {
                Records.insert(Records.end(), record.begin(), record.end());
            }
        }
        // The name of a refused row as its cell holds it.
        std::string RowName(const TCsvRow& row) const {
            const std::size_t column = Work.columns_.ColumnOf(0);
            return column < row.Fields.size() ? row.Fields[column] : std::string();
        }
    };

    void Header(const TCsvRow& header) {
        end_.HeaderSeen = true;
        if (const std::optional<std::string> problem = columns_.Read(header)) {
            sink_.Found({header.Line, "", "", "header", *problem, false});
            throw TCsvError("");  // no row can be read without its columns
        }
    }

    bool Take(TChunk& chunk, std::size_t firstLine) {
        // A row's findings in the order of its columns, as the spreadsheet
        // shows them; the duplicate name, found here, among them.
        std::vector<TFinding> row;
        const auto handRow = [&] {
            std::stable_sort(
                row.begin(), row.end(), [this](const TFinding& left, const TFinding& right) {
                    return columns_.ColumnOfField(left.Field) < columns_.ColumnOfField(right.Field);
                });
            for (TFinding& found : row) {
                sink_.Found(std::move(found));
            }
            row.clear();
        };
        // The rows in order: each refused row's problems, each record's
        // findings.
        constexpr std::size_t None = static_cast<std::size_t>(-1);
        auto finding = chunk.Findings.begin();
        std::size_t index = 0;  // of the records
        while (finding != chunk.Findings.end() || index < chunk.Names.size()) {
            const std::size_t line =
                std::min(finding != chunk.Findings.end() ? finding->Record : None,
                         index < chunk.Names.size() ? chunk.Lines[index] : None);
            const std::size_t fileLine = firstLine + line - 1;
            for (; finding != chunk.Findings.end() && finding->Record == line; ++finding) {
                finding->Finding.Record = fileLine;
                row.push_back(std::move(finding->Finding));
            }
            if (index < chunk.Names.size() && chunk.Lines[index] == line) {
                // The slot of a name a little ahead is asked for now, to be
                // in the cache by the time it is looked up.
                constexpr std::size_t SlotsAhead = 32;
                if (index + SlotsAhead < chunk.Names.size()) {
                    names_.Prefetch(chunk.Names[index + SlotsAhead]);
                }
                const TStoredName& stored = chunk.Names[index++];
                if (const std::optional<std::uint32_t> first =
                        names_.FirstOrAdd(stored, static_cast<std::uint32_t>(fileLine))) {
                    std::string name;
                    katalog::AppendDecodedText(name, stored.Bytes, stored.Length);
                    row.push_back({fileLine, name, "Name", "duplicate",
                                   (checksWanted_ == TCsvChecks::Build ? "warning: " : "") +
                                       ("duplicate name \"" + Escaped(name) + "\", first at row " +
                                        std::to_string(*first)),
                                   checksWanted_ == TCsvChecks::Build});
                }
            }
            handRow();
        }
        end_.Records += chunk.Names.size();
        end_.EmptyRows += chunk.Empty;
        if (chunk.Refused > 0 || !sink_.Wanted()) {
            failed_ = true;
        }
        if (!failed_) {
            sink_.Records(std::string_view(reinterpret_cast<const char*>(chunk.Records.data()),
                                           chunk.Records.size()));
        }
        chunk.Records.clear();
        chunk.Names.clear();
        chunk.Lines.clear();
        chunk.Findings.clear();
        chunk.Refused = 0;
        chunk.Empty = 0;
        return true;
    }

    std::string csvName_;
    TCsvChecks checksWanted_;
    TCsvRecordSink& sink_;
    TColumns columns_;
    TRecordChecks checks_;
    TNameIndex names_;
    // Set as a chunk is taken, read by the workers: no record is kept after it.
    std::atomic<bool> failed_ = false;
    TCsvRecordsEnd end_;
};

}  // namespace

TCsvRecordsEnd ReadCsvRecords(const std::string& csvName, bool standardInput,
                              const TCsvReading& reading, TCsvChecks checks, TCsvRecordSink& sink) {
    return TCsvRecordWork(csvName, checks, sink).Read(standardInput, reading);
}

bool IsCsvFile(const std::string& fileName) {
    const std::filesystem::path path = katalog::PathOf(fileName);
    if (katalog::EqualIgnoringAsciiCase(path.extension().string(), ".csv")) {
        return true;
    }
    if (!katalog::LooksLikeText(katalog::TCatalogue{fileName})) {
        return false;
    }
    // Text whose first line has fields: the zero bytes of UTF-16 aside.
    std::ifstream in(path, std::ios::binary);
    std::string first(4096, '\0');
    in.read(first.data(), static_cast<std::streamsize>(first.size()));
    first.resize(static_cast<std::size_t>(in.gcount()));
    std::erase(first, '\0');
    first.resize(std::min(first.size(), first.find_first_of("\r\n")));
    return first.find_first_of(",;") != std::string::npos;
}

}  // namespace ktl
