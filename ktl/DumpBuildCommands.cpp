// dump and build: every record in CSV or JSON, and a catalogue from CSV.
#include <charconv>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>

#include "CatalogFile.h"
#include "Commands.h"
#include "CsvFormat.h"
#include "Output.h"
#include "Parallel.h"
#include "Visible.h"

namespace ktl {
namespace {

constexpr std::size_t FieldCount = std::size(katalog::RecordFields);

// Serves both directions: dump writes this row and build compares the CSV's first row with it, so
// a change to the field table changes what build accepts.
std::vector<std::string> HeaderRow() {
    std::vector<std::string> names;
    for (const katalog::FieldBinding& binding : katalog::RecordFields) {
        names.emplace_back(binding.Layout.FieldName);
    }
    return names;
}

// The values stand in the order of the field table, the same as HeaderRow and the order in which
// EncodeRow reads them back.
std::vector<std::string> CsvFields(const katalog::TPanelType& type) {
    std::vector<std::string> fields;
    fields.reserve(FieldCount);
    for (const katalog::FieldBinding& binding : katalog::RecordFields) {
        fields.push_back(binding.Text != nullptr ? type.*binding.Text
                                                 : std::to_string(type.*binding.Integer));
    }
    return fields;
}

// The ordered kind of object keeps its keys as they are inserted, so they follow the field table;
// the plain json type would sort them by name.
nlohmann::ordered_json JsonObject(const katalog::TPanelType& type) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const katalog::FieldBinding& binding : katalog::RecordFields) {
        if (binding.Text != nullptr) {
            object[binding.Layout.FieldName] = type.*binding.Text;
        } else {
            object[binding.Layout.FieldName] = type.*binding.Integer;
        }
    }
    return object;
}

// Every record as a CSV row or a JSON object, each block's text made on the
// worker that read it and written in file order.
class TDumpWork : public katalog::TBlockWork {
public:
    TDumpWork(bool json, TOutput& output) : json_(json), output_(output) {}

    void Begin(std::size_t parts, std::size_t) override { parts_.Make(parts); }
    // Touches only its own part, never output_ or anyRecord_, so workers looking at different
    // parts share nothing that changes.
    void Look(const unsigned char* records, std::size_t count, std::size_t part) override {
        TPart& into = parts_[part];
        for (std::size_t index = 0; index < count; ++index) {
            katalog::DecodeRecord(records + index * katalog::RecordSize, into.Type);
            if (json_) {
                // Each object after a separator; the first one's is cut off at Take.
                into.Text += ",\n  ";
                into.Text += JsonObject(into.Type).dump();
            } else {
                AppendCsvRow(into.Text, CsvFields(into.Type));
            }
        }
    }
    bool Take(std::size_t part) override {
        std::string& text = parts_[part].Text;
        std::string_view written = text;
        if (json_ && !anyRecord_ && !written.empty()) {
            // Drops the comma alone and keeps the line break and indent. Two records thus come out
            // as "[", then "\n  {...}", then ",\n  {...}", then "\n]\n".
            written.remove_prefix(1);
        }
        // Blocks without text leave this unset, so the comma is cut from the first block that
        // holds a record, whichever that is.
        anyRecord_ = anyRecord_ || !written.empty();
        output_.Write(written);
        // Cleared only after the write, since written is a view into this string; without it, a
        // part used for another block would write its old text again.
        text.clear();
        return true;
    }
    bool AnyRecord() const { return anyRecord_; }

private:
    struct TPart {
        katalog::TPanelType Type;
        std::string Text;
    };
    bool json_;
    // Held by reference: the output must outlive the work.
    TOutput& output_;
    katalog::TParts<TPart> parts_;
    bool anyRecord_ = false;
};

void Dump(const katalog::TCatalogue& catalogue, const std::string& format) {
    TOutput output;
    const bool json = format == "json";
    if (json) {
        output.Write("[");
    } else {
        std::string header;
        AppendCsvRow(header, HeaderRow());
        output.Write(header);
    }
    TDumpWork work(json, output);
    katalog::ScanCatalogue(catalogue, work);
    if (json) {
        // With no records the opening bracket is closed on the same line, giving "[]".
        output.Write(work.AnyRecord() ? "\n]\n" : "]\n");
    }
}

// The problems a build finds: the first of them reported on standard
// error as they are found, the rest only counted.
class TBuildErrors {
public:
    static constexpr std::size_t Reported = 100;

    void Add(const std::string& message) {
        // Counts before it compares, so the 100th problem is still printed and the 101st is only
        // counted.
        if (++count_ <= Reported) {
            std::cerr << "ktl: " << Visible(message) << '\n';
        }
    }
    bool Any() const { return count_ > 0; }
    // The line that ends a failed build.
    std::string Summary(const std::string& outName) const {
        if (count_ > Reported) {
            // Only the unprinted ones are given: 1,334 problems end in "1,234 more errors".
            return "\u2026 and " + Grouped(count_ - Reported) + " more errors; nothing was written";
        }
        return outName + " was not written";
    }

private:
    std::size_t count_ = 0;
};

// Validates one CSV row and encodes it; every problem goes to errors.
std::optional<katalog::RecordBytes> EncodeRow(const std::string& csvName, const CsvRow& row,
                                              TBuildErrors& errors) {
    const std::string where = csvName + ":" + std::to_string(row.Line) + ": ";
    // Comes before the loop, which reads a field for each of the FieldCount columns; a row of
    // another width is left with this one problem.
    if (row.Columns != FieldCount) {
        errors.Add(where + std::to_string(row.Columns) + " columns, " + std::to_string(FieldCount) +
                   " expected");
        return std::nullopt;
    }
    katalog::TPanelType type;
    // A bad column clears this but does not end the loop, so one pass reports every bad column of
    // the row.
    bool valid = true;
    for (std::size_t column = 0; column < FieldCount; ++column) {
        const katalog::FieldBinding& binding = katalog::RecordFields[column];
        const std::string& field = row.Fields[column];
        const std::string columnText =
            "column " + std::to_string(column + 1) + " (" + binding.Layout.FieldName + "): ";
        if (binding.Text != nullptr) {
            try {
                // Called for its check alone: it throws where the text does not fit the layout,
                // and its result is dropped. The bytes of the record are made by EncodeRecord once
                // all columns have passed.
                katalog::EncodeFieldText(field, binding.Layout);
                type.*binding.Text = field;
            } catch (const std::invalid_argument& error) {
                errors.Add(where + columnText + error.what());
                valid = false;
            }
            continue;
        }
        std::int32_t value = 0;
        // Takes digits with at most a leading minus: an empty field, a leading space or a plus
        // sign is an invalid argument. For "12a" it succeeds but stops at the a, which is why end
        // is compared with the field's end below. "2147483648" is out of range.
        const auto [end, result] =
            std::from_chars(field.data(), field.data() + field.size(), value);
        if (result == std::errc::result_out_of_range) {
            errors.Add(where + columnText + "\"" + field + "\" is outside the 32-bit signed range");
            valid = false;
        } else if (result != std::errc{} || end != field.data() + field.size()) {
            errors.Add(where + columnText + "\"" + field + "\" is not a whole number");
            valid = false;
        } else {
            type.*binding.Integer = value;
        }
    }
    if (!valid) {
        return std::nullopt;
    }
    return katalog::EncodeRecord(type);
}

// A name of standard input or output, "-", as it is named in messages.
constexpr const char* StandardInputName = "standard input";
constexpr const char* StandardOutputName = "standard output";

// Reads the whole CSV even after a problem, so that one run reports as many as it can, and commits
// the catalogue only if there were none.
void Build(const std::string& csvArgument, const std::string& outArgument) {
    const bool csvStandard = csvArgument == "-";
    const std::string csvName = csvStandard ? StandardInputName : csvArgument;
    const katalog::TCatalogue target = outArgument == "-"
                                           ? katalog::TCatalogue{StandardOutputName, true}
                                           : katalog::TCatalogue{outArgument};
    if (!csvStandard && !target.Standard) {
        std::error_code error;
        // Compares the files themselves, so another spelling of the path or a link to the CSV is
        // caught too. With the error code given, a path that cannot be looked up, such as an OUT
        // that does not exist yet, yields false instead of an exception.
        if (std::filesystem::equivalent(katalog::PathOf(csvArgument), katalog::PathOf(outArgument),
                                        error)) {
            throw CommandFailure(outArgument + ": is the CSV being read; it was not written");
        }
    }
    // Records go to a temporary file beside OUT as they are validated; OUT is
    // replaced only when every row passed.
    katalog::CatalogWriter writer(target);
    TBuildErrors errors;
    bool headerSeen = false;
    try {
        ReadCsvFile(csvName, csvStandard, [&](const CsvRow& row) {
            if (!headerSeen) {
                headerSeen = true;
                // Names, order and letter case must all match. A wrong header is one more problem
                // and not the end: the rows after it are still checked by position.
                if (row.Fields != HeaderRow()) {
                    std::string expected;
                    for (const std::string& name : HeaderRow()) {
                        expected += (expected.empty() ? "" : ",") + name;
                    }
                    errors.Add(csvName + ":" + std::to_string(row.Line) +
                               ": the header must be exactly " + expected);
                }
                return;
            }
            // EncodeRow runs first and for every row, so later problems are still found. Once
            // there has been any problem, the header's included, no further record is appended.
            if (const auto record = EncodeRow(csvName, row, errors); record && !errors.Any()) {
                writer.Append(*record);
            }
        });
    } catch (const CsvError& error) {
        // Ends the reading, but joins the other problems so that the build still closes with its
        // summary.
        errors.Add(error.what());
    }
    // Reached by input without a single row. A reading error before the header has already been
    // reported, and is not followed by this one.
    if (!headerSeen && !errors.Any()) {
        errors.Add(csvName + ":1: the header row is missing");
    }
    // Throwing here leaves the function before Commit, the only step that puts the new catalogue
    // in place.
    if (errors.Any()) {
        throw CommandFailure(errors.Summary(target.FileName));
    }
    writer.Commit();
}

}  // namespace

// The option writes into the string during parsing and the callback runs after this function has
// returned, so the string is shared and the callback's copy of the pointer keeps it alive. The
// context is captured by reference and must outlive the app.
void AddDumpCommand(CLI::App& app, CommandContext& context) {
    CLI::App* command = app.add_subcommand("dump", "Print every record with every field");
    AddFileOption(*command, context);
    auto format = std::make_shared<std::string>("csv");
    command->add_option("--format", *format, "Output format")
        ->check(CLI::IsMember({"csv", "json"}))
        ->capture_default_str();
    command->callback([format, &context] { Dump(context.Catalogue, *format); });
}

// The two names are shared with the callback for the same reason as dump's format; the context is
// not needed, as both files come from the arguments.
void AddBuildCommand(CLI::App& app, CommandContext&) {
    CLI::App* command =
        app.add_subcommand("build", "Write a catalogue from CSV in the format dump writes");
    auto csvName = std::make_shared<std::string>();
    auto outName = std::make_shared<std::string>();
    command->add_option("CSV", *csvName, "CSV source; - reads standard input")->required();
    command
        ->add_option("OUT", *outName,
                     "Catalogue to write; replaced only on success; - writes standard output")
        ->required();
    command->callback([csvName, outName] { Build(*csvName, *outName); });
}

}  // namespace ktl
