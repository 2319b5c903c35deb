// check: what a catalogue's maker would want to fix, with record numbers;
// and, as warnings, the types the window lists only through All.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "CodePage.h"
#include "CommandLine.h"
#include "Commands.h"
#include "CsvRecords.h"
#include "Escapes.h"
#include "Output.h"
#include "Platform.h"
#include "Progress.h"
#include "RecordChecks.h"
#include "Scan.h"

namespace ktl {
namespace {

// Each block's findings that need no other record, and its names' entries
// in the index of names, made on the thread that looked at it: the index
// in shards by the names' hashes, each a lock of its own, so that the
// readers add their names at once. Each name's first record is set through
// its entry as the blocks are taken, in file order, where the findings are
// reported in record order.
class TCheckWork {
    static constexpr std::size_t Shards = 16;
    static std::size_t ShardOf(const TStoredName& name) { return name.Hash & (Shards - 1); }

public:
    struct TBlock {
        TCheckWork& Work;
        std::vector<TStoredName> Names;
        std::vector<unsigned char*> Entries;   // of each name, once gathered
        std::vector<TRecordFinding> Findings;  // in record order
        // Of each shard, the places of its names among the block's.
        std::array<std::vector<std::uint32_t>, Shards> ByShard;
        std::string Name;  // decoded only for a record with findings

        void Record(const unsigned char* record) {
            Work.checks_.Look(record, Names.size(), Name, Findings);
            const TStoredName& name = Names.emplace_back(Work.checks_.StoredName(record));
            ByShard[ShardOf(name)].push_back(static_cast<std::uint32_t>(Names.size() - 1));
        }
        // Each name's entry, the shard locked once for all the block's names in it.
        void Gathered() {
            Entries.resize(Names.size());
            for (std::size_t shard = 0; shard < Shards; ++shard) {
                if (ByShard[shard].empty()) {
                    continue;
                }
                TShard& names = Work.shards_[shard];
                const std::vector<std::uint32_t>& places = ByShard[shard];
                const std::lock_guard lock(names.Lock);
                // Each name's slot asked for a little ahead of its look.
                constexpr std::size_t SlotsAhead = 8;
                for (std::size_t at = 0; at < std::min(SlotsAhead, places.size()); ++at) {
                    names.Index.Prefetch(Names[places[at]]);
                }
                for (std::size_t at = 0; at < places.size(); ++at) {
                    if (at + SlotsAhead < places.size()) {
                        names.Index.Prefetch(Names[places[at + SlotsAhead]]);
                    }
                    Entries[places[at]] = names.Index.EntryOf(Names[places[at]]);
                }
            }
        }
    };

    TCheckWork(std::function<void(TFinding)> report, TProgress& progress)
        : report_(std::move(report)), progress_(progress) {}

    katalog::TScanEnd Run(const katalog::TCatalogue& catalogue) {
        return katalog::ScanCatalogue(
            catalogue, [this] { return TBlock{*this, {}, {}, {}, {}, {}}; },
            [this](TBlock& block) {
                Take(block);
                return true;
            },
            [this](std::size_t records) {
                total_ = records;
                for (TShard& shard : shards_) {
                    shard.Index.Reserve(records / Shards + records / (8 * Shards) + 64);
                }
            });
    }

private:
    struct TShard {
        std::mutex Lock;
        TNameIndex Index;
    };

    // The block's findings and duplicates in record order, each name's
    // first record set where it is the first; the block left as made.
    void Take(TBlock& block) {
        auto finding = block.Findings.begin();
        const auto reportFor = [&](std::size_t index, std::size_t number, bool afterDuplicates) {
            for (; finding != block.Findings.end() && finding->Record == index &&
                   (afterDuplicates || !finding->AfterDuplicates);
                 ++finding) {
                finding->Finding.Record = number;
                report_(std::move(finding->Finding));
            }
        };
        // The entries lie anywhere in the index: each asked for a little ahead.
        constexpr std::size_t EntriesAhead = 16;
        for (std::size_t index = 0; index < block.Names.size(); ++index) {
            if (index + EntriesAhead < block.Entries.size()) {
                Prefetch(block.Entries[index + EntriesAhead]);
            }
            const auto number = static_cast<std::uint32_t>(records_ + index + 1);
            reportFor(index, number, false);
            unsigned char* entry = block.Entries[index];
            if (const std::uint32_t first = TNameIndex::FirstOf(entry);
                first == TNameIndex::NoFirst) {
                TNameIndex::SetFirst(entry, number);
            } else {
                const TStoredName& stored = block.Names[index];
                std::string name;
                katalog::AppendDecodedText(name, stored.Bytes, stored.Length);
                report_({number, name, "Name", "duplicate",
                         "duplicate name \"" + Escaped(name) + "\", first at record " +
                             std::to_string(first)});
            }
            reportFor(index, number, true);
        }
        records_ += block.Names.size();
        progress_.Update(records_, total_, records_);
        block.Names.clear();
        block.Entries.clear();
        block.Findings.clear();
        for (std::vector<std::uint32_t>& places : block.ByShard) {
            places.clear();
        }
    }

    static void Prefetch([[maybe_unused]] const unsigned char* entry) {
#if defined(__GNUC__)
        __builtin_prefetch(entry, 1);
#endif
    }

    std::function<void(TFinding)> report_;
    TProgress& progress_;
    TRecordChecks checks_;
    std::size_t total_ = 0;
    std::size_t records_ = 0;  // taken so far
    std::array<TShard, Shards> shards_;
};

std::string Counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

struct TCheckOptions {
    bool Json = false;
    bool Quiet = false;
};

// check --json written as the findings come, in little memory however many
// there are: the findings straight to the output, the warnings, which come
// between them, through a temporary file (or memory, where there is none)
// until the findings are done.
class TJsonReport {
public:
    // place: what a finding's Record counts, "record" or "row".
    TJsonReport(TOutput& output, const std::string& fileName, std::string place)
        : output_(output), spool_(std::tmpfile()), place_(std::move(place)) {
        // A name that is no UTF-8 is shown as the text form shows it.
        output_.Write("{\n  \"file\": " + nlohmann::json(Escaped(fileName)).dump() +
                      ",\n  \"findings\": [");
    }
    ~TJsonReport() {
        if (spool_ != nullptr) {
            std::fclose(spool_);
        }
    }
    TJsonReport(const TJsonReport&) = delete;
    TJsonReport& operator=(const TJsonReport&) = delete;

    void Add(const TFinding& finding) {
        const nlohmann::ordered_json object{
            {place_, finding.Record > 0 ? nlohmann::ordered_json(finding.Record) : nullptr},
            {"name", finding.Record > 0 ? nlohmann::ordered_json(finding.Name) : nullptr},
            {"field", finding.Field.empty() ? nlohmann::ordered_json()
                                            : nlohmann::ordered_json(finding.Field)},
            {"kind", finding.Kind},
            {"message", finding.Message}};
        const std::string text =
            object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        if (!finding.Warning) {
            output_.Write((findings_++ == 0 ? "\n    " : ",\n    ") + text);
            return;
        }
        const std::string line = (warnings_++ == 0 ? "\n    " : ",\n    ") + text;
        if (spool_ == nullptr || std::fwrite(line.data(), 1, line.size(), spool_) != line.size()) {
            kept_ += line;
        }
    }

    // records: how many the file holds, named as the count of places.
    void Finish(std::size_t records) {
        output_.Write(findings_ == 0 ? "],\n  \"warnings\": [" : "\n  ],\n  \"warnings\": [");
        if (spool_ != nullptr && std::fflush(spool_) == 0 && std::fseek(spool_, 0, SEEK_SET) == 0) {
            char buffer[1 << 16];
            for (std::size_t read = 0; (read = std::fread(buffer, 1, sizeof buffer, spool_)) > 0;) {
                output_.Write(std::string_view(buffer, read));
            }
        }
        output_.Write(kept_);
        output_.Write(std::string(warnings_ == 0 ? "]" : "\n  ]") + ",\n  \"" + place_ +
                      "s\": " + std::to_string(records) + "\n}\n");
    }

private:
    TOutput& output_;
    std::FILE* spool_;
    std::string place_;
    std::string kept_;  // the warnings that found no room in the file
    std::size_t findings_ = 0;
    std::size_t warnings_ = 0;
};

// The number of findings; the warnings do not count.
std::size_t Check(const katalog::TCatalogue& catalogue, const TCheckOptions& options) {
    TOutput output;
    TProgress progress(catalogue.FileName, options.Quiet);
    std::size_t findings = 0;
    std::size_t warnings = 0;
    std::optional<TJsonReport> json;
    if (options.Json) {
        json.emplace(output, catalogue.FileName, "record");
    }
    const auto report = [&](TFinding finding) {
        (finding.Warning ? warnings : findings) += 1;
        if (json) {
            json->Add(finding);
            return;
        }
        progress.Finish();
        output.Write((finding.Record > 0 ? "record " + std::to_string(finding.Record) + ": "
                                         : std::string()) +
                     finding.Message + "\n");
    };
    TCheckWork work(report, progress);
    const katalog::TScanEnd end = work.Run(catalogue);
    progress.Finish();
    if (end.TrailingBytes > 0) {
        report({0, "", "", "fragment",
                "trailing fragment of " + std::to_string(end.TrailingBytes) +
                    " bytes after record " + std::to_string(end.Records)});
    }
    if (json) {
        json->Finish(end.Records);
        return findings;
    }
    output.Write(Escaped(catalogue.FileName) + ": " + Counted(end.Records, "record", "records") +
                 ", " + (findings == 0 ? "no findings" : Counted(findings, "finding", "findings")) +
                 (warnings == 0 ? "" : ", " + Counted(warnings, "warning", "warnings")) + "\n");
    return findings;
}

// check over a CSV: what build would refuse, and what check finds in the
// records it would make, by the spreadsheet's row; nothing is written.
class TCsvCheck final : public TCsvRecordSink {
public:
    TCsvCheck(const std::string& csvName, TOutput& output, TProgress& progress, bool json)
        : csvName_(csvName), output_(output), progress_(progress) {
        if (json) {
            json_.emplace(output, csvName, "row");
        }
    }

    void Found(TFinding finding) override {
        (finding.Warning ? warnings_ : findings_) += 1;
        if (json_) {
            json_->Add(finding);
            return;
        }
        progress_.Finish();
        output_.Write(
            Escaped((finding.Record > 0 ? csvName_ + ":" + std::to_string(finding.Record) + ": "
                                        : std::string()) +
                    finding.Message) +
            "\n");
    }
    void Records(std::string_view) override {}
    bool Wanted() const override { return false; }

    std::size_t Finish(const TCsvRecordsEnd& end) {
        if (!end.HeaderSeen && findings_ == 0) {
            Found({1, "", "", "header", "the header row is missing", false});
        }
        if (json_) {
            json_->Finish(end.Records);
            return findings_;
        }
        std::string skipped;
        if (end.EmptyRows > 0) {
            skipped = " (" + Counted(end.EmptyRows, "empty row", "empty rows") + " skipped)";
        }
        output_.Write(
            Escaped(csvName_) + ": " + Counted(end.Records, "type", "types") + skipped + ", " +
            (findings_ == 0 ? "no findings" : Counted(findings_, "finding", "findings")) +
            (warnings_ == 0 ? "" : ", " + Counted(warnings_, "warning", "warnings")) + "\n");
        return findings_;
    }

private:
    const std::string& csvName_;
    TOutput& output_;
    TProgress& progress_;
    std::optional<TJsonReport> json_;
    std::size_t findings_ = 0;
    std::size_t warnings_ = 0;
};

std::size_t CheckCsv(const katalog::TCatalogue& csv, const TCheckOptions& options) {
    // A file that cannot be read is a failure, not a finding of its rows.
    std::string reason;
    long long size = 0;
    const katalog::platform::NativeFile file =
        katalog::platform::OpenForReading(csv.FileName, size, reason);
    if (file == katalog::platform::NoFile()) {
        throw TCommandFailure(Escaped(csv.FileName) + ": " + reason);
    }
    katalog::platform::CloseFile(file);
    TOutput output;
    TProgress progress(csv.FileName, options.Quiet);
    TCsvCheck check(csv.FileName, output, progress, options.Json);
    TCsvReading reading;
    reading.Progress = [&progress](std::uint64_t done, std::uint64_t total, std::size_t rows) {
        progress.Update(done, total, rows);
    };
    const TCsvRecordsEnd end =
        ReadCsvRecords(csv.FileName, csv.StandardStream, reading, TCsvChecks::All, check);
    progress.Finish();
    return check.Finish(end);
}

}  // namespace

void AddCheckCommand(CLI::App& app, TCommandContext& context) {
    TCommand command(
        app, "check",
        "Report trailing fragments, over-long texts, duplicate names, names without a colour "
        "class, and texts that would not survive dump and build; warn of implausible numbers "
        "and of types the window lists only through All. A CSV is checked by its rows, as "
        "build would take it, and nothing is written");
    command.File(context, TFileUse::CatalogueOrCsv);
    command
        .Taking(
            "FILE",
            [&context](const std::string& file) { context.Catalogue = katalog::TCatalogue{file}; },
            "The catalogue, or a CSV to build one from (known by its .csv, or by a first line "
            "of text with , or ;); the same as -f")
        .TypeName("PATH")
        .Excludes("-f");
    auto options = std::make_shared<TCheckOptions>();
    command.Flag("--json", options->Json,
                 "Print a JSON object: the findings and the warnings, each with its record "
                 "(a CSV's: its row), name, field, kind and message");
    command.Flag("-q,--quiet", options->Quiet, "No progress on a terminal");
    command.Runs([&context, options] {
        const katalog::TCatalogue& file = context.Catalogue;
        const bool csv = !file.StandardStream && IsCsvFile(file.FileName);
        if (!csv && katalog::LooksLikeText(file)) {
            throw TCommandFailure(katalog::NotACatalogueText(Escaped(file.FileName)));
        }
        if ((csv ? CheckCsv(file, *options) : Check(file, *options)) > 0) {
            context.ExitStatus = ExitFindings;
        }
    });
}

}  // namespace ktl
