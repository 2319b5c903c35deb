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
#include "CsvRows.h"
#include "Escapes.h"
#include "Letters.h"
#include "RecordFormats.h"

namespace ktl {
namespace {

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
                csvName_, standardInput, reading,
                [this](const TCsvRow& header, char delimiter) { Header(header, delimiter); },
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
                EncodeRow(row, Work.columns_, Work.spreadsheetForm_, record,
                          [&](std::string field, std::string problem) {
                              Findings.push_back({row.Line, false,
                                                  TFinding{0, RowName(row), std::move(field),
                                                           "value", std::move(problem), false}});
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
            if (row.ReadsAsUtf8) {
                Findings.push_back(
                    {row.Line, false,
                     TFinding{0, RowName(row), "", "encoding",
                              "warning: the row reads as UTF-8, where the file's first texts "
                              "beyond ASCII read as Windows-1250, which it was read as; save "
                              "the file in one encoding, or give --encoding",
                              true}});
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

    void Header(const TCsvRow& header, char delimiter) {
        end_.HeaderSeen = true;
        // Semicolons are the spreadsheet's form, whose texts a formula's
        // first character may have an apostrophe before.
        spreadsheetForm_ = delimiter == ';';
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
    bool spreadsheetForm_ = false;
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
