// build: a catalogue from CSV, every row checked before the catalogue is
// replaced.
#include <array>
#include <atomic>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "AtomicFile.h"
#include "CommandLine.h"
#include "Commands.h"
#include "Console.h"
#include "CsvRecords.h"
#include "Escapes.h"
#include "Letters.h"
#include "Progress.h"
#include "RecordFormats.h"
#include "Replacement.h"

namespace ktl {
namespace {

// What a build finds: the first of its problems and of its warnings
// reported on standard error as they are found, the rest only counted.
class TBuildReport final : public TCsvRecordSink {
public:
    // The limit holds for problems and for warnings apart, since each kind has its own count. With
    // 250 problems, 100 are printed and FailureSummary tells of the other 150.
    static constexpr std::size_t Reported = 100;

    TBuildReport(std::string csvName, katalog::TAtomicFile& file, TProgress& progress, bool strict,
                 std::optional<TReplacement>& replacing)
        : csvName_(std::move(csvName)),
          file_(file),
          progress_(progress),
          strict_(strict),
          replacing_(replacing) {}

    // Sorts a finding into problems or warnings, then prints it while its kind is within the
    // limit. The count goes up before it is compared, so the hundredth is still printed and the
    // hundred-and-first only counted.
    void Found(TFinding finding) override {
        // Under --strict a warning counts as a problem from here on: it turns Wanted false and
        // Failed true, and warnings_ stays 0.
        const bool problem = !finding.Warning || strict_;
        std::size_t& count = problem ? problems_ : warnings_;
        if (finding.Warning && strict_) {
            ++strictWarnings_;
        }
        if (++count <= Reported) {
            progress_.Finish();
            std::cerr << "ktl: "
                      << Escaped((finding.Record > 0
                                      ? csvName_ + ":" + std::to_string(finding.Record) + ": "
                                      : std::string()) +
                                 finding.Message)
                      << '\n';
        }
    }
    // The bytes that go to the new file are also what the replaced catalogue is compared with, so
    // both must be given every chunk.
    void Records(std::string_view bytes) override {
        file_.Append(bytes);
        if (replacing_) {
            replacing_->AddWritten(bytes);
        }
    }
    // False from the first problem on, as Build then throws before it commits and any further
    // records would be thrown away.
    bool Wanted() const override { return problems_ == 0; }

    // For a problem of the CSV as a whole: it has no row, and as it is no warning it fails the
    // build with or without --strict.
    void Add(const std::string& message) { Found({0, "", "", "", message, false}); }
    bool Failed() const { return problems_ > 0; }
    std::size_t Warnings() const { return warnings_; }
    // The line that ends a failed build.
    std::string FailureSummary(const std::string& outName) const {
        // Meant for a build that failed. The warnings taken as errors are already within
        // problems_, so strictWarnings_ only decides whether the --strict hint is added.
        std::string summary = outName + " was not written";
        if (problems_ > Reported) {
            summary =
                "\u2026 and " + Grouped(problems_ - Reported) + " more errors; nothing was written";
        }
        if (strictWarnings_ > 0) {
            summary += " (--strict: a warning is an error)";
        }
        return summary;
    }
    // Warnings found but not reported, if any.
    std::optional<std::string> MoreWarnings() const {
        // Under --strict no warning is counted here, so this gives nothing and the failure line
        // carries the whole count.
        if (warnings_ <= Reported) {
            return std::nullopt;
        }
        return "\u2026 and " + Grouped(warnings_ - Reported) + " more warnings";
    }

private:
    std::string csvName_;
    katalog::TAtomicFile& file_;
    TProgress& progress_;
    bool strict_;
    // A reference to Build's own optional, as are the file and the progress to its locals: the
    // report must not outlive them.
    std::optional<TReplacement>& replacing_;
    std::size_t problems_ = 0;
    std::size_t warnings_ = 0;
    std::size_t strictWarnings_ = 0;  // warnings taken as errors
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
    bool Strict = false;
    bool Json = false;
};

// "41 types", "1 type".
std::string Types(std::size_t count) { return Grouped(count) + (count == 1 ? " type" : " types"); }

// The closing line's words on what was replaced, ", replacing 41", and
// its details, "36 removed", "2 changed"; none where nothing was.
std::string ReplacedText(const std::optional<TReplacement::TSummary>& replaced,
                         std::vector<std::string>& details) {
    if (!replaced) {
        return {};
    }
    // A count of zero is left out, so a rebuild that changed nothing adds no details.
    const auto add = [&details](std::size_t count, const char* what) {
        if (count > 0) {
            details.push_back(Grouped(count) + " " + what);
        }
    };
    add(replaced->Added.size(), "added");
    add(replaced->Removed.size(), "removed");
    add(replaced->Changed.size(), "changed");
    return ", replacing " + Grouped(replaced->Replaced);
}

void PrintJson(const katalog::TCatalogue& target, const TCsvRecordsEnd& end, std::size_t warnings,
               const std::optional<TReplacement::TSummary>& replaced) {
    nlohmann::ordered_json document{{"file", target.FileName},
                                    {"written", end.Records},
                                    {"emptyRows", end.EmptyRows},
                                    {"warnings", warnings}};
    // Where no catalogue was compared these four keys are absent, rather than null or zero.
    if (replaced) {
        document["replacing"] = replaced->Replaced;
        document["added"] = replaced->Added;
        document["removed"] = replaced->Removed;
        document["changed"] = replaced->Changed;
    }
    // Bytes that are not UTF-8, as a file name may hold, are replaced; the default handler would
    // throw, and by now the catalogue is already committed.
    std::cout << document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

// Checks the names, reads the CSV into a temporary file, compares, and only then commits. Whatever
// throws before Commit leaves without having asked for the replacement.
void Build(const TBuildOptions& options) {
    const bool csvStandard = options.Csv == "-";
    const std::string csvName = csvStandard ? StandardInputName : options.Csv;
    const katalog::TCatalogue target = options.Out == "-"
                                           ? katalog::TCatalogue{StandardOutputName, true}
                                           : katalog::TCatalogue{options.Out};
    if (!csvStandard && !target.StandardStream) {
        // With an error code, an OUT that does not exist yet gives false instead of an exception.
        // The files are compared, not their spellings, so "a.csv" and "./a.csv" are found to be
        // the same.
        std::error_code error;
        if (std::filesystem::equivalent(katalog::PathOf(options.Csv), katalog::PathOf(options.Out),
                                        error)) {
            throw TCommandFailure(options.Out + ": is the CSV being read; it was not written");
        }
    }
    TCsvReading reading;
    // The option accepts only "," or ";", so its first character is all of it; '\0' leaves the
    // choice to the header.
    reading.Delimiter = options.Delimiter.empty() ? '\0' : options.Delimiter[0];
    if (!options.Encoding.empty()) {
        reading.Encoding = options.Encoding == "windows-1250" ? katalog::TCsvEncoding::Windows1250
                                                              : katalog::TCsvEncoding::Utf8;
    }
    TProgress progress(csvName, options.Quiet);
    reading.Progress = [&progress](std::uint64_t done, std::uint64_t total, std::size_t rows) {
        progress.Update(done, total, rows);
    };
    // Records go to a temporary file beside OUT as they are validated; OUT is
    // replaced only when every row passed.
    // The catalogue replaced, to tell what goes.
    std::optional<TReplacement> replacing = TReplacement::Of(target);
    katalog::TAtomicFile file(target);
    TBuildReport report(csvName, file, progress, options.Strict, replacing);
    const TCsvRecordsEnd end =
        ReadCsvRecords(csvName, csvStandard, reading, TCsvChecks::Build, report);
    progress.Finish();
    // Only where nothing else was found, so that a failure already reported does not bring a
    // second message about the header. Add gives no row, hence the ":1:" written into the text.
    if (!end.HeaderSeen && !report.Failed()) {
        report.Add(csvName + ":1: the header row is missing");
    }
    std::optional<TReplacement::TSummary> replaced;
    // A failed build has no complete set of new records, and comparing it would count types as
    // removed that are merely unread.
    if (replacing && !report.Failed()) {
        replaced = replacing->Compare();
        // More than half the types gone is more often a filtered save than a
        // new catalogue.
        if (2 * replaced->Removed.size() > replaced->OldNames) {
            // Sent through Found, so --strict makes it an error. It must therefore come before
            // MoreWarnings and the last look at Failed.
            report.Found({0, "", "", "shrink",
                          "warning: " + Grouped(replaced->Removed.size()) + " of the " +
                              Types(replaced->OldNames) + " of " + target.FileName +
                              " are not in " + csvName + ", and go",
                          true});
        }
    }
    if (const std::optional<std::string> more = report.MoreWarnings()) {
        std::cerr << "ktl: " << *more << '\n';
    }
    if (report.Failed()) {
        throw TCommandFailure(report.FailureSummary(target.FileName));
    }
    // Comes before the JSON and the closing line, as both say that the catalogue was written.
    file.Commit();
    if (options.Json) {
        PrintJson(target, end, report.Warnings(), replaced);
    }
    // The one line a maker who started the build by hand sees of it.
    if (!options.Quiet && StandardErrorIsTerminal()) {
        std::vector<std::string> details;
        // Fills details first, so the changes stand ahead of the skipped rows and the warnings.
        const std::string replacedText = ReplacedText(replaced, details);
        if (end.EmptyRows > 0) {
            details.push_back(Grouped(end.EmptyRows) +
                              (end.EmptyRows == 1 ? " empty row" : " empty rows") + " skipped");
        }
        if (report.Warnings() > 0) {
            details.push_back(Grouped(report.Warnings()) +
                              (report.Warnings() == 1 ? " warning" : " warnings"));
        }
        // For example "Types.ktl: 41 types written, replacing 40 (1 added, 2 changed, 1 warning)".
        // The first detail opens the bracket, and it is closed only if there was one.
        std::string line =
            Escaped(target.FileName) + ": " + Types(end.Records) + " written" + replacedText;
        for (std::size_t index = 0; index < details.size(); ++index) {
            line += (index == 0 ? " (" : ", ") + details[index];
        }
        std::cerr << line << (details.empty() ? "" : ")") << '\n';
    }
}

}  // namespace

void AddBuildCommand(CLI::App& app, TCommandContext& context) {
    TCommand command(app, "build", "Write a catalogue from CSV: the columns of dump, in any order");
    // Shared with the action given to Runs, which holds its own copy of the pointer, so the
    // options live on after this function returns.
    auto options = std::make_shared<TBuildOptions>();
    command.Text("CSV", options->Csv, "CSV source; - reads standard input").Required();
    command.Text("OUT", options->Out,
                 "Catalogue to write; replaced only on success; - writes standard output "
                 "(default: Types.ktl beside the CSV)");
    command
        .Text("--delimiter", options->Delimiter,
              "Between fields: , or ; (default: the first of them in the header)")
        .OneOf({",", ";"}, false, "{',', ';'}");
    command
        .Text("--encoding", options->Encoding,
              "utf-8 or windows-1250 (default: UTF-8 where all the bytes are UTF-8 or begin "
              "with its byte-order mark, else Windows-1250)")
        .OneOf({"utf-8", "windows-1250"});
    command.Flag("-q,--quiet", options->Quiet, "No progress and no closing line on a terminal");
    command.Flag("--strict", options->Strict, "Take any warning as an error: nothing is written");
    command.Flag("--json", options->Json,
                 "Print a JSON object of what was written and what it replaced: the names "
                 "added, removed and changed");
    command.Runs([options, &context] {
        context.WorkingOn = options->Csv == "-" ? StandardInputName : options->Csv;
        if (options->Out.empty()) {
            // Beside the CSV, as a spreadsheet keeps its files together.
            if (options->Csv == "-") {
                throw TCommandFailure(
                    "OUT: needed where the CSV comes from standard input (- writes standard "
                    "output)");
            }
            // "data/types.csv" gives "data/Types.ktl"; a bare "types.csv" has an empty parent path
            // and gives "Types.ktl" in the current directory.
            options->Out = katalog::Utf8Name(katalog::PathOf(options->Csv).parent_path() /
                                             katalog::PathOf("Types.ktl"));
        }
        // The catalogue and the JSON object would otherwise both go to standard output, one
        // running into the other.
        if (options->Json && options->Out == "-") {
            TCommand::Refuse("--json", "standard output holds the catalogue written");
        }
        Build(*options);
    });
}

}  // namespace ktl
