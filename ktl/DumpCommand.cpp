// dump: every record with every field, as CSV or JSON.
#include <memory>
#include <stdexcept>

#include "CatalogFile.h"
#include "Commands.h"
#include "Output.h"
#include "Parallel.h"
#include "Progress.h"
#include "RecordFormats.h"

namespace ktl {
namespace {

struct TDumpOptions {
    std::string Format = "csv";
    std::string Delimiter = ",";
    std::string Encoding = "utf-8";
    bool ByteOrderMark = false;
    bool Quiet = false;
};

// Every record as a CSV row or a JSON object, each block's text made on the
// worker that read it and written in file order.
class TDumpWork : public katalog::TBlockWork {
public:
    TDumpWork(const TDumpOptions& options, TOutput& output, TProgress& progress)
        : json_(options.Format == "json"),
          style_{options.Delimiter[0], options.Encoding == "windows-1250"
                                           ? TCsvEncoding::Windows1250
                                           : TCsvEncoding::Utf8},
          output_(output),
          progress_(progress) {}

    void Begin(std::size_t parts, std::size_t records) override {
        parts_.Make(parts);
        records_ = records;
    }
    void Look(const unsigned char* records, std::size_t count, std::size_t part) override {
        TPart& into = parts_[part];
        into.Count = count;
        for (std::size_t index = 0; index < count; ++index) {
            katalog::DecodeRecord(records + index * katalog::RecordSize, into.Type);
            if (json_) {
                // Each object after a separator; the first one's is cut off at Take.
                into.Text += ",\n  ";
                AppendJsonRecord(into.Text, into.Type);
                continue;
            }
            try {
                AppendCsvRecord(into.Text, into.Type, style_);
            } catch (const std::invalid_argument& error) {
                // Its number is known only in file order, at Take.
                into.Failure = error.what();
                into.FailedAt = index;
                return;
            }
        }
    }
    bool Take(std::size_t part) override {
        TPart& from = parts_[part];
        std::string_view text = from.Text;
        if (json_ && !any_ && !text.empty()) {
            text.remove_prefix(1);
        }
        any_ = any_ || !text.empty();
        output_.Write(text);
        from.Text.clear();
        if (!from.Failure.empty()) {
            throw CommandFailure("record " + std::to_string(taken_ + from.FailedAt + 1) + ": " +
                                 from.Failure);
        }
        taken_ += from.Count;
        progress_.Update(taken_, records_, taken_);
        return true;
    }
    bool AnyRecord() const { return any_; }

private:
    struct TPart {
        std::string Text;
        katalog::TPanelType Type;
        std::size_t Count = 0;
        std::string Failure;
        std::size_t FailedAt = 0;
    };
    bool json_;
    TCsvStyle style_;
    TOutput& output_;
    TProgress& progress_;
    katalog::TParts<TPart> parts_;
    std::size_t records_ = 0;
    std::size_t taken_ = 0;
    bool any_ = false;
};

void Dump(const katalog::TCatalogue& catalogue, const TDumpOptions& options) {
    TOutput output;
    TProgress progress(catalogue.FileName, options.Quiet);
    TDumpWork work(options, output, progress);
    const bool json = options.Format == "json";
    if (json) {
        output.Write("[");
    } else {
        std::string header = options.ByteOrderMark ? "\xEF\xBB\xBF" : "";
        AppendCsvHeader(header, {options.Delimiter[0]});
        output.Write(header);
    }
    katalog::ScanCatalogue(catalogue, work);
    progress.Finish();
    if (json) {
        output.Write(work.AnyRecord() ? "\n]\n" : "]\n");
    }
}

}  // namespace

void AddDumpCommand(CLI::App& app, CommandContext& context) {
    CLI::App* command = app.add_subcommand("dump", "Print every record with every field");
    AddFileOption(*command, context);
    auto options = std::make_shared<TDumpOptions>();
    command->add_option("--format", options->Format, "Output format")
        ->check(CLI::IsMember({"csv", "json"}))
        ->capture_default_str();
    command->add_option("--delimiter", options->Delimiter, "Between CSV fields: , or ;")
        ->check(CLI::IsMember({",", ";"}))
        ->capture_default_str();
    command
        ->add_option("--encoding", options->Encoding,
                     "Of CSV texts: utf-8, or windows-1250 for a Central European spreadsheet")
        ->check(CLI::IsMember({"utf-8", "windows-1250"}))
        ->capture_default_str();
    command->add_flag("--bom", options->ByteOrderMark,
                      "Begin UTF-8 CSV with a byte-order mark, by which spreadsheets know it");
    command->add_flag("-q,--quiet", options->Quiet, "No progress on a terminal");
    command->callback([options, &context] {
        if (options->Format == "json" &&
            (options->Delimiter != "," || options->Encoding != "utf-8" || options->ByteOrderMark)) {
            throw CLI::ValidationError("--format json",
                                       "--delimiter, --encoding and --bom are for CSV");
        }
        if (options->ByteOrderMark && options->Encoding != "utf-8") {
            throw CLI::ValidationError("--bom", "a byte-order mark belongs to UTF-8 alone");
        }
        Dump(context.Catalogue, *options);
    });
}

}  // namespace ktl
