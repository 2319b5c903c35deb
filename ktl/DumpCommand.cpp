// dump: every record with every field, as CSV or JSON.
#include <memory>
#include <stdexcept>

#include "CommandLine.h"
#include "Commands.h"
#include "CsvWriting.h"
#include "Output.h"
#include "Progress.h"
#include "RecordFormats.h"
#include "Scan.h"

namespace ktl {
namespace {

struct TDumpOptions {
    std::string Format = "csv";
    std::string Delimiter = ",";
    std::string Encoding = "utf-8";
    bool ByteOrderMark = false;
    bool Quiet = false;
    std::string Output = "-";
};

// The text of one block of records, made on the thread that looked at it.
struct TDumpBlock {
    bool Json;
    const katalog::TCsvStyle& Style;
    std::string Text;
    katalog::TPanelType Type;
    std::size_t Count = 0;
    std::string Failure;
    std::size_t FailedAt = 0;

    void Record(const unsigned char* record) {
        if (!Failure.empty()) {
            return;
        }
        katalog::DecodeRecord(record, Type);
        ++Count;
        if (Json) {
            // Each object after a separator; the first one's is cut off as it is written.
            Text += ",\n  ";
            AppendJsonRecord(Text, Type);
            return;
        }
        try {
            katalog::AppendCsvRecord(Text, Type, Style);
        } catch (const std::invalid_argument& error) {
            // Its number is known only in file order, as it is taken.
            Failure = error.what();
            FailedAt = Count - 1;
        }
    }
};

// What comes before the records: JSON's bracket, or CSV's header.
std::string DumpHead(const TDumpOptions& options, bool json) {
    if (json) {
        return "[";
    }
    std::string header = options.ByteOrderMark ? "\xEF\xBB\xBF" : "";
    katalog::AppendCsvHeader(header, {options.Delimiter[0]});
    return header;
}

// Every record as a CSV row or a JSON object, each block's text made on the
// thread that looked at it and written in file order.
void Dump(const katalog::TCatalogue& catalogue, const TDumpOptions& options) {
    TOutputFile file(options.Output, catalogue);
    TOutput output(file.Sink());
    TProgress progress(catalogue.FileName, options.Quiet);
    const bool json = options.Format == "json";
    // Semicolons are the spreadsheet's form, whose formulas are guarded.
    const katalog::TCsvStyle style{options.Delimiter[0],
                                   options.Encoding == "windows-1250"
                                       ? katalog::TCsvEncoding::Windows1250
                                       : katalog::TCsvEncoding::Utf8,
                                   options.Delimiter == ";"};
    std::size_t records = 0;
    std::size_t taken = 0;
    bool any = false;
    katalog::ScanCatalogue(
        catalogue, [&] { return TDumpBlock{json, style, {}, {}, 0, {}, 0}; },
        [&](TDumpBlock& block) {
            std::string_view text = block.Text;
            if (json && !any && !text.empty()) {
                text.remove_prefix(1);
            }
            any = any || !text.empty();
            output.Write(text);
            block.Text.clear();
            if (!block.Failure.empty()) {
                throw TCommandFailure("record " + std::to_string(taken + block.FailedAt + 1) +
                                      ": " + block.Failure);
            }
            taken += block.Count;
            block.Count = 0;
            progress.Update(taken, records, taken);
            return true;
        },
        [&](std::size_t count) {
            // Once the catalogue is open, and found to be one.
            records = count;
            output.Write(DumpHead(options, json));
        });
    progress.Finish();
    if (json) {
        output.Write(any ? "\n]\n" : "]\n");
    }
    output.Flush();
    file.Commit();
}

}  // namespace

void AddDumpCommand(CLI::App& app, TCommandContext& context) {
    TCommand command(app, "dump", "Print every record with every field");
    command.File(context);
    auto options = std::make_shared<TDumpOptions>();
    command.Text("--format", options->Format, "Output format").OneOf({"csv", "json"}).ShowDefault();
    command.Text("--delimiter", options->Delimiter, "Between CSV fields: , or ;")
        .OneOf({",", ";"}, false, "{',', ';'}")
        .ShowDefault();
    command
        .Text("--encoding", options->Encoding,
              "Of CSV texts: utf-8, or windows-1250 for a Central European spreadsheet")
        .OneOf({"utf-8", "windows-1250"})
        .ShowDefault();
    command.Flag("--bom", options->ByteOrderMark,
                 "Begin UTF-8 CSV with a byte-order mark, by which spreadsheets know it");
    command.Flag("-q,--quiet", options->Quiet, "No progress on a terminal");
    command
        .Text("-o,--output", options->Output,
              "The file to write, whole or not at all (default: standard output)")
        .TypeName("FILE");
    command.Runs([options, &context] {
        if (options->Format == "json" &&
            (options->Delimiter != "," || options->Encoding != "utf-8" || options->ByteOrderMark)) {
            TCommand::Refuse("--format json", "--delimiter, --encoding and --bom are for CSV");
        }
        if (options->ByteOrderMark && options->Encoding != "utf-8") {
            TCommand::Refuse("--bom", "a byte-order mark belongs to UTF-8 alone");
        }
        Dump(context.Catalogue, *options);
    });
}

}  // namespace ktl
