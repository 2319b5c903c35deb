// build: a catalogue from CSV, every row checked before the catalogue is
// replaced.
#include <array>
#include <atomic>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "AtomicFile.h"
#include "Commands.h"
#include "CsvReading.h"
#include "Escapes.h"
#include "Letters.h"
#include "Progress.h"
#include "RecordFormats.h"

namespace ktl {
namespace {

constexpr std::size_t FieldCount = std::size(katalog::RecordFields);

// The problems a build finds: the first of them reported on standard
// error as they are found, the rest only counted.
class TBuildErrors {
public:
    static constexpr std::size_t Reported = 100;

    explicit TBuildErrors(TProgress& progress) : progress_(progress) {}

    void Add(const std::string& message) {
        if (++count_ <= Reported) {
            progress_.Finish();
            std::cerr << "ktl: " << Escaped(message) << '\n';
        }
    }
    // Problems found but not reported.
    void Count(std::size_t more) { count_ += more; }
    bool Any() const { return count_ > 0; }
    // The line that ends a failed build.
    std::string Summary(const std::string& outName) const {
        if (count_ > Reported) {
            return "\u2026 and " + Grouped(count_ - Reported) + " more errors; nothing was written";
        }
        return outName + " was not written";
    }

private:
    TProgress& progress_;
    std::size_t count_ = 0;
};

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

private:
    static constexpr std::size_t NoColumn = static_cast<std::size_t>(-1);
    std::array<std::size_t, FieldCount> column_{};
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

// Validates one CSV row and encodes it into record; each problem goes to
// problem, as the text after the row's place. False where there was any.
enum class TRowKind { Record, Empty, Refused };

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
        problem(std::to_string(row.Columns) + " columns, " + std::to_string(columns.Columns()) +
                " expected, as in the header");
        return TRowKind::Refused;
    }
    record = {};
    bool valid = true;
    for (std::size_t column = columns.Named(); column < row.Fields.size(); ++column) {
        if (!row.Fields[column].empty()) {
            problem(ColumnLetters(column) + ": \"" + row.Fields[column] +
                    "\" is under no heading; the columns after the last heading stay empty");
            valid = false;
        }
    }
    for (std::size_t field = 0; field < FieldCount; ++field) {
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
                problem(columnText() + error.what());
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
            problem(columnText() + "\"" + text + "\" is outside the 32-bit signed range");
            valid = false;
        } else if (!digits || result != std::errc{} || end != digits->data() + digits->size()) {
            problem(columnText() + "\"" + text + "\" is not a whole number" +
                    (fraction ? std::string(": ") + layout.FieldName + " holds " +
                                    WholeUnits(layout.FieldName)
                              : std::string()));
            valid = false;
        } else {
            katalog::EncodeInteger(record, layout, value);
        }
    }
    return valid ? TRowKind::Record : TRowKind::Refused;
}

// The rows of a build: each chunk's rows encoded on a worker into its
// state, the records then appended to the catalogue in file order, until
// the first problem; from there on only problems are kept.
class TBuildWork {
public:
    TBuildWork(std::string csvName, katalog::TAtomicFile& file, TBuildErrors& errors)
        : csvName_(std::move(csvName)), file_(file), errors_(errors) {}

    void Read(const std::string& csvName, bool standardInput, const TCsvReading& reading) {
        ReadCsvFile(
            csvName, standardInput, reading, [this](const TCsvRow& header) { Header(header); },
            [this] {
                return TChunk{*this, {}, {}, 0};
            },
            [this](TChunk& chunk, std::size_t firstLine) { return Take(chunk, firstLine); });
    }
    bool HeaderSeen() const { return headerSeen_; }

private:
    struct TChunk {
        const TBuildWork& Work;
        std::vector<unsigned char> Records;
        std::vector<std::pair<std::size_t, std::string>> Kept;  // line in the chunk, problem
        std::size_t Problems = 0;

        void Row(const TCsvRow& row) {
            katalog::TRecordBytes record;
            const TRowKind kind = EncodeRow(row, Work.columns_, record, [&](std::string problem) {
                if (++Problems <= TBuildErrors::Reported) {
                    Kept.emplace_back(row.Line, std::move(problem));
                }
            });
            if (kind == TRowKind::Record && Problems == 0 && !Work.failed_) {
                Records.insert(Records.end(), record.begin(), record.end());
            }
        }
    };

    void Header(const TCsvRow& header) {
        headerSeen_ = true;
        if (const std::optional<std::string> problem = columns_.Read(header)) {
            errors_.Add(csvName_ + ":" + std::to_string(header.Line) + ": " + *problem);
            throw TCsvError("");  // no row can be read without its columns
        }
    }
    bool Take(TChunk& chunk, std::size_t firstLine) {
        for (auto& [line, problem] : chunk.Kept) {
            errors_.Add(csvName_ + ":" + std::to_string(firstLine + line - 1) + ": " + problem);
        }
        errors_.Count(chunk.Problems - chunk.Kept.size());
        if (errors_.Any()) {
            failed_ = true;
        } else {
            file_.Append(std::string_view(reinterpret_cast<const char*>(chunk.Records.data()),
                                          chunk.Records.size()));
        }
        chunk.Records.clear();
        chunk.Kept.clear();
        chunk.Problems = 0;
        return true;
    }

    std::string csvName_;
    katalog::TAtomicFile& file_;
    TBuildErrors& errors_;
    TColumns columns_;
    // Set as a chunk is taken, read by the workers: no record is kept after it.
    std::atomic<bool> failed_ = false;
    bool headerSeen_ = false;
};

// A name of standard input or output, "-", as it is named in messages.
constexpr const char* StandardInputName = "standard input";
constexpr const char* StandardOutputName = "standard output";

struct TBuildOptions {
    std::string Csv;
    std::string Out;
    std::string Delimiter;  // from the header where not given
    std::string Encoding;   // from the bytes where not given
    bool Quiet = false;
};

void Build(const TBuildOptions& options) {
    const bool csvStandard = options.Csv == "-";
    const std::string csvName = csvStandard ? StandardInputName : options.Csv;
    const katalog::TCatalogue target = options.Out == "-"
                                           ? katalog::TCatalogue{StandardOutputName, true}
                                           : katalog::TCatalogue{options.Out};
    if (!csvStandard && !target.StandardStream) {
        std::error_code error;
        if (std::filesystem::equivalent(katalog::PathOf(options.Csv), katalog::PathOf(options.Out),
                                        error)) {
            throw TCommandFailure(options.Out + ": is the CSV being read; it was not written");
        }
    }
    TCsvReading reading;
    reading.Delimiter = options.Delimiter.empty() ? '\0' : options.Delimiter[0];
    if (!options.Encoding.empty()) {
        reading.Encoding =
            options.Encoding == "windows-1250" ? TCsvEncoding::Windows1250 : TCsvEncoding::Utf8;
    }
    TProgress progress(csvName, options.Quiet);
    reading.Progress = [&progress](std::uint64_t done, std::uint64_t total, std::size_t rows) {
        progress.Update(done, total, rows);
    };
    // Records go to a temporary file beside OUT as they are validated; OUT is
    // replaced only when every row passed.
    katalog::TAtomicFile file(target);
    TBuildErrors errors(progress);
    TBuildWork work(csvName, file, errors);
    try {
        work.Read(csvName, csvStandard, reading);
    } catch (const TCsvError& error) {
        if (*error.what() != '\0') {
            errors.Add(error.what());
        }
    }
    progress.Finish();
    if (!work.HeaderSeen() && !errors.Any()) {
        errors.Add(csvName + ":1: the header row is missing");
    }
    if (errors.Any()) {
        throw TCommandFailure(errors.Summary(target.FileName));
    }
    file.Commit();
}

}  // namespace

void AddBuildCommand(CLI::App& app, TCommandContext& context) {
    CLI::App* command = app.add_subcommand(
        "build", "Write a catalogue from CSV: the columns of dump, in any order");
    auto options = std::make_shared<TBuildOptions>();
    command->add_option("CSV", options->Csv, "CSV source; - reads standard input")->required();
    command->add_option("OUT", options->Out,
                        "Catalogue to write; replaced only on success; - writes standard output "
                        "(default: Types.ktl beside the CSV)");
    command
        ->add_option("--delimiter", options->Delimiter,
                     "Between fields: , or ; (default: the first of them in the header)")
        ->check(CLI::IsMember({",", ";"}).description("{',', ';'}"));
    command
        ->add_option("--encoding", options->Encoding,
                     "utf-8 or windows-1250 (default: UTF-8 where the bytes are UTF-8 or begin "
                     "with its byte-order mark, else Windows-1250)")
        ->check(CLI::IsMember({"utf-8", "windows-1250"}));
    command->add_flag("-q,--quiet", options->Quiet, "No progress on a terminal");
    command->callback([options, &context] {
        context.WorkingOn = options->Csv == "-" ? StandardInputName : options->Csv;
        if (options->Out.empty()) {
            // Beside the CSV, as a spreadsheet keeps its files together.
            if (options->Csv == "-") {
                throw TCommandFailure(
                    "OUT: needed where the CSV comes from standard input (- writes standard "
                    "output)");
            }
            options->Out = katalog::Utf8Name(katalog::PathOf(options->Csv).parent_path() /
                                             katalog::PathOf("Types.ktl"));
        }
        Build(*options);
    });
}

}  // namespace ktl
