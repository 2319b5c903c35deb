// build: a catalogue from CSV, every row checked before the catalogue is
// replaced.
#include <charconv>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "CatalogFile.h"
#include "Commands.h"
#include "CsvFormat.h"
#include "Letters.h"
#include "Progress.h"
#include "RecordFormats.h"
#include "Visible.h"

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
            std::cerr << "ktl: " << Visible(message) << '\n';
        }
    }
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
    std::optional<std::string> Read(const CsvRow& header) {
        column_.fill(NoColumn);
        std::string unknown;
        std::string twice;
        for (std::size_t column = 0; column < header.Fields.size(); ++column) {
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
    std::size_t ColumnOf(std::size_t field) const { return column_[field]; }

private:
    static constexpr std::size_t NoColumn = static_cast<std::size_t>(-1);
    std::array<std::size_t, FieldCount> column_{};
    std::size_t columns_ = 0;
};

// Validates one CSV row and encodes it; every problem goes to errors.
std::optional<katalog::RecordBytes> EncodeRow(const std::string& csvName, const CsvRow& row,
                                              const TColumns& columns, TBuildErrors& errors) {
    const std::string where = csvName + ":" + std::to_string(row.Line) + ": ";
    if (row.Columns != columns.Columns()) {
        errors.Add(where + std::to_string(row.Columns) + " columns, " +
                   std::to_string(columns.Columns()) + " expected, as in the header");
        return std::nullopt;
    }
    katalog::RecordBytes record{};
    bool valid = true;
    for (std::size_t field = 0; field < FieldCount; ++field) {
        const katalog::FieldLayout& layout = katalog::RecordFields[field].Layout;
        const std::size_t column = columns.ColumnOf(field);
        const std::string& text = row.Fields[column];
        const std::string columnText =
            "column " + std::to_string(column + 1) + " (" + layout.FieldName + "): ";
        if (layout.Kind == katalog::FieldKind::Text) {
            try {
                katalog::EncodeText(record, layout, text);
            } catch (const std::invalid_argument& error) {
                errors.Add(where + columnText + error.what());
                valid = false;
            }
            continue;
        }
        std::int32_t value = 0;
        const auto [end, result] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (result == std::errc::result_out_of_range) {
            errors.Add(where + columnText + "\"" + text + "\" is outside the 32-bit signed range");
            valid = false;
        } else if (result != std::errc{} || end != text.data() + text.size()) {
            errors.Add(where + columnText + "\"" + text + "\" is not a whole number");
            valid = false;
        } else {
            katalog::EncodeInteger(record, layout, value);
        }
    }
    if (!valid) {
        return std::nullopt;
    }
    return record;
}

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
    if (!csvStandard && !target.Standard) {
        std::error_code error;
        if (std::filesystem::equivalent(katalog::PathOf(options.Csv), katalog::PathOf(options.Out),
                                        error)) {
            throw CommandFailure(options.Out + ": is the CSV being read; it was not written");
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
    katalog::CatalogWriter writer(target);
    TBuildErrors errors(progress);
    TColumns columns;
    bool headerSeen = false;
    try {
        ReadCsvFile(csvName, csvStandard, reading, [&](const CsvRow& row) {
            if (!headerSeen) {
                headerSeen = true;
                if (const std::optional<std::string> problem = columns.Read(row)) {
                    errors.Add(csvName + ":" + std::to_string(row.Line) + ": " + *problem);
                    throw CsvError("");  // no row can be read without its columns
                }
                return;
            }
            if (const auto record = EncodeRow(csvName, row, columns, errors);
                record && !errors.Any()) {
                writer.Append(*record);
            }
        });
    } catch (const CsvError& error) {
        if (*error.what() != '\0') {
            errors.Add(error.what());
        }
    }
    progress.Finish();
    if (!headerSeen && !errors.Any()) {
        errors.Add(csvName + ":1: the header row is missing");
    }
    if (errors.Any()) {
        throw CommandFailure(errors.Summary(target.FileName));
    }
    writer.Commit();
}

}  // namespace

void AddBuildCommand(CLI::App& app, CommandContext&) {
    CLI::App* command = app.add_subcommand(
        "build", "Write a catalogue from CSV: the columns of dump, in any order");
    auto options = std::make_shared<TBuildOptions>();
    command->add_option("CSV", options->Csv, "CSV source; - reads standard input")->required();
    command
        ->add_option("OUT", options->Out,
                     "Catalogue to write; replaced only on success; - writes standard output")
        ->required();
    command
        ->add_option("--delimiter", options->Delimiter,
                     "Between fields: , or ; (default: the first of them in the header)")
        ->check(CLI::IsMember({",", ";"}));
    command
        ->add_option("--encoding", options->Encoding,
                     "utf-8 or windows-1250 (default: UTF-8 where the bytes are UTF-8 or begin "
                     "with its byte-order mark, else Windows-1250)")
        ->check(CLI::IsMember({"utf-8", "windows-1250"}));
    command->add_flag("-q,--quiet", options->Quiet, "No progress on a terminal");
    command->callback([options] { Build(*options); });
}

}  // namespace ktl
