// check: what a catalogue's maker would want to fix, with record numbers;
// and, as warnings, the types the window lists only through All.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "Bytes.h"
#include "Choices.h"
#include "CodePage.h"
#include "Commands.h"
#include "Escapes.h"
#include "Letters.h"
#include "OpenTable.h"
#include "Output.h"
#include "Progress.h"
#include "Scan.h"

namespace ktl {
namespace {

struct TFinding {
    std::size_t Record = 0;  // counting from 1; 0 for none (a trailing fragment)
    std::string Name;        // of the record's type
    std::string Field;       // the field it is about, if any
    std::string Kind;        // a word for scripts: "duplicate", "length", ...
    std::string Message;     // as a line says it, after "record N: "
    bool Warning = false;    // for the maker to know; not a fault of the file
};

// A name as it is stored, each byte the code page has no character for
// made one and the same (they all read as U+FFFD), with its hash: made on
// the thread that looks at its block, looked up as the block is taken.
struct TStoredName {
    std::uint64_t Hash = 0;
    unsigned char Length = 0;
    unsigned char Bytes[katalog::layout::Name.Width - 1] = {};
    std::string_view View() const { return {reinterpret_cast<const char*>(Bytes), Length}; }
};

std::uint64_t NameHash(std::string_view bytes) { return std::hash<std::string_view>()(bytes); }

// The first record of each distinct name, in little memory: each name's
// first record and bytes in blocks, one after another, found by their
// place in the blocks through a table of their hashes.
class TNameIndex {
public:
    // The first record of the name, if it was added before; else adds it.
    std::optional<std::uint32_t> FirstOrAdd(const TStoredName& name, std::uint32_t record) {
        const std::string_view bytes = name.View();
        bool added = false;
        const std::uint32_t place = table_.FindOrAdd(
            name.Hash, [&](std::uint32_t at) { return NameOf(At(at)) == bytes; },
            [&] { return Append(bytes, record); }, added);
        if (added) {
            return std::nullopt;
        }
        return RecordOf(At(place));
    }
    // Asks for the slot a name is looked up at first to be in the cache by
    // the time it is.
    void Prefetch(const TStoredName& name) const { table_.Prefetch(name.Hash); }

private:
    static constexpr std::size_t BlockSize = std::size_t{1} << 20;
    static constexpr std::size_t MostBlocks = (std::size_t{1} << 32) / BlockSize - 1;
    // Each name in a block: its first record (4 bytes), its length, its bytes.
    static constexpr std::size_t Header = 5;

    static std::uint32_t RecordOf(const unsigned char* stored) {
        std::uint32_t record = 0;
        std::memcpy(&record, stored, sizeof record);
        return record;
    }
    static std::string_view NameOf(const unsigned char* stored) {
        return {reinterpret_cast<const char*>(stored + Header), stored[4]};
    }
    // Where a name begins in the blocks.
    const unsigned char* At(std::uint32_t place) const {
        return blocks_[place / BlockSize].get() + place % BlockSize;
    }
    std::uint32_t Append(std::string_view bytes, std::uint32_t record) {
        if (blocks_.empty() || inBlock_ + Header + bytes.size() > BlockSize) {
            if (blocks_.size() == MostBlocks) {
                throw TCommandFailure("the names take more than 4 GiB to check");
            }
            blocks_.push_back(std::make_unique_for_overwrite<unsigned char[]>(BlockSize));
            inBlock_ = 0;
        }
        unsigned char* stored = blocks_.back().get() + inBlock_;
        std::memcpy(stored, &record, sizeof record);
        stored[4] = static_cast<unsigned char>(bytes.size());
        std::memcpy(stored + Header, bytes.data(), bytes.size());
        const std::size_t place = (blocks_.size() - 1) * BlockSize + inBlock_;
        inBlock_ += Header + bytes.size();
        return static_cast<std::uint32_t>(place);
    }

    std::vector<std::unique_ptr<unsigned char[]>> blocks_;
    std::size_t inBlock_ = 0;  // used of the last block
    TOpenTable table_;
};

// What a byte of a stored text may be beyond a plain character.
enum TByteKind : unsigned char {
    Undefined = 1,  // the code page has no character for it
    Control = 2,    // it stands for a control character
};

std::array<unsigned char, 256> ByteKinds() {
    std::array<unsigned char, 256> kinds{};
    for (unsigned value = 0; value < 256; ++value) {
        const auto byte = static_cast<unsigned char>(value);
        std::string text;
        katalog::AppendDecodedText(text, &byte, 1);
        kinds[value] = static_cast<unsigned char>((katalog::IsUndefinedByte(byte) ? Undefined : 0) |
                                                  (FirstControl(text) ? Control : 0));
    }
    return kinds;
}

// True where every byte is printable ASCII, which every code page has as
// itself and none of which is a control character.
bool AllPrintableAscii(const unsigned char* bytes, std::size_t length) {
    return bytes::AllPrintableAscii(std::string_view(reinterpret_cast<const char*>(bytes), length));
}

bool IsChoice(std::int32_t value, const auto& choices) {
    return std::find(choices.begin(), choices.end(), value) != choices.end();
}

// Each block's names and the findings that need no other record, made on
// the thread that looked at it; duplicate names are found as the blocks are
// taken, in file order.
class TCheckWork {
public:
    struct TPending {
        std::size_t Record;    // in its block
        bool AfterDuplicates;  // reported after the record's duplicate name, if any
        TFinding Finding;
    };
    struct TBlock {
        const TCheckWork& Work;
        std::vector<TStoredName> Names;
        std::vector<TPending> Findings;  // in record order
        std::string Name;                // decoded only for a record with findings
        void Record(const unsigned char* record) { Work.Look(record, *this); }
    };

    TCheckWork(std::function<void(TFinding)> report, TProgress& progress)
        : report_(std::move(report)), progress_(progress), kinds_(ByteKinds()) {
        // Any byte without a character stands for them all in a name.
        const auto first = std::find_if(kinds_.begin(), kinds_.end(),
                                        [](unsigned char kind) { return (kind & Undefined) != 0; });
        undefined_ = static_cast<unsigned char>(first - kinds_.begin());
    }

    katalog::TScanEnd Run(const katalog::TCatalogue& catalogue) {
        return katalog::ScanCatalogue(
            catalogue,
            [this] {
                return TBlock{*this, {}, {}, {}};
            },
            [this](TBlock& block) { return Take(block); },
            [this](std::size_t records) { total_ = records; });
    }

private:
    void Look(const unsigned char* record, TBlock& into) const {
        const std::size_t index = into.Names.size();
        std::string& name = into.Name;
        {
            TStoredName& stored = into.Names.emplace_back();
            StoreName(record, stored);
            bool decoded = false;
            const auto add = [&](bool afterDuplicates, std::string field, std::string kind,
                                 std::string message, bool warning = false) {
                into.Findings.push_back(
                    {index, afterDuplicates,
                     TFinding{0, NameOf(record, name, decoded), std::move(field), std::move(kind),
                              std::move(message), warning}});
            };
            const auto escapedName = [&] { return Escaped(NameOf(record, name, decoded)); };
            for (const katalog::TFieldBinding& binding : katalog::RecordFields) {
                const katalog::TFieldLayout& field = binding.Layout;
                if (field.Kind == katalog::TFieldKind::Text &&
                    katalog::StoredTextLength(record, field) > field.Width - 1) {
                    add(false, field.FieldName, "length",
                        std::string(field.FieldName) + ": length byte " +
                            std::to_string(katalog::StoredTextLength(record, field)) +
                            " is over the capacity " + std::to_string(field.Width - 1));
                }
            }
            // The colour letters are ASCII, the same bytes in the code page.
            if (!katalog::BasicColor(stored.View())) {
                add(true, "Name", "colour-class",
                    "name \"" + escapedName() + "\" has none of R, C, F");
            }
            CheckTexts(record, escapedName, add);
            CheckNumbers(record, escapedName, add);
            // The window's X and Y choices are fixed: a type of other
            // points is listed only by All.
            const std::int32_t x = katalog::DecodeInteger(record, katalog::layout::XPoints);
            const std::int32_t y = katalog::DecodeInteger(record, katalog::layout::YPoints);
            const bool xListed = IsChoice(x, katalog::XPointsChoices);
            const bool yListed = IsChoice(y, katalog::YPointsChoices);
            if (!xListed || !yListed) {
                std::string missing;
                if (!xListed) {
                    missing = "X = " + std::to_string(x) + " is none of the window's X choices";
                }
                if (!yListed) {
                    missing += (missing.empty() ? "" : ", and ") +
                               ("Y = " + std::to_string(y) + " is none of the window's Y choices");
                }
                add(true, xListed ? "YPoints" : "XPoints", "unreachable",
                    "warning: \"" + escapedName() + "\" is listed only by All: " + missing, true);
            }
        }
    }
    bool Take(TBlock& from) {
        auto finding = from.Findings.begin();
        const auto reportFor = [&](std::size_t index, std::size_t number, bool afterDuplicates) {
            for (; finding != from.Findings.end() && finding->Record == index &&
                   (afterDuplicates || !finding->AfterDuplicates);
                 ++finding) {
                finding->Finding.Record = number;
                report_(std::move(finding->Finding));
            }
        };
        // The names, made on another core, are asked for well ahead, and
        // the slot of each a little less ahead.
        constexpr std::size_t NamesAhead = 64;
        constexpr std::size_t SlotsAhead = 32;
        for (std::size_t index = 0; index < from.Names.size(); ++index) {
            const std::size_t number = records_ + index + 1;
            reportFor(index, number, false);
#if defined(__GNUC__)
            if (index + NamesAhead < from.Names.size()) {
                __builtin_prefetch(&from.Names[index + NamesAhead]);
            }
#endif
            if (index + SlotsAhead < from.Names.size()) {
                names_.Prefetch(from.Names[index + SlotsAhead]);
            }
            const TStoredName& stored = from.Names[index];
            if (const std::optional<std::uint32_t> first =
                    names_.FirstOrAdd(stored, static_cast<std::uint32_t>(number))) {
                std::string name;
                katalog::AppendDecodedText(name, stored.Bytes, stored.Length);
                report_({number, name, "Name", "duplicate",
                         "duplicate name \"" + Escaped(name) + "\", first at record " +
                             std::to_string(*first)});
            }
            reportFor(index, number, true);
        }
        records_ += from.Names.size();
        progress_.Update(records_, total_, records_);
        from.Names.clear();
        from.Findings.clear();
        return true;
    }

    // The record's name, decoded the first time it is asked for.
    static const std::string& NameOf(const unsigned char* record, std::string& name,
                                     bool& decoded) {
        if (!decoded) {
            katalog::DecodeText(record, katalog::layout::Name, name);
            decoded = true;
        }
        return name;
    }

    void StoreName(const unsigned char* record, TStoredName& stored) const {
        const std::size_t length = katalog::TextLength(record, katalog::layout::Name);
        const unsigned char* bytes = record + katalog::layout::Name.Offset + 1;
        stored.Length = static_cast<unsigned char>(length);
        std::memcpy(stored.Bytes, bytes, length);
        if (!AllPrintableAscii(bytes, length)) {
            for (std::size_t index = 0; index < length; ++index) {
                if ((kinds_[bytes[index]] & Undefined) != 0) {
                    stored.Bytes[index] = undefined_;
                }
            }
        }
        stored.Hash = NameHash(stored.View());
    }

    // Numbers that cannot be so, as warnings: a panel has size and points,
    // nothing negative, and as many points as X times Y.
    template <typename EscapedName, typename Add>
    static void CheckNumbers(const unsigned char* record, EscapedName& escapedName, Add& add) {
        namespace layout = katalog::layout;
        const auto warn = [&](const char* field, const char* kind, const std::string& what) {
            add(true, field, kind, "warning: \"" + escapedName() + "\": " + what, true);
        };
        for (const katalog::TFieldBinding& binding : katalog::RecordFields) {
            if (binding.Integer == nullptr) {
                continue;
            }
            const std::int32_t value = katalog::DecodeInteger(record, binding.Layout);
            if (value < 0) {
                warn(binding.Layout.FieldName, "negative",
                     std::string(binding.Layout.FieldName) + " is negative (" +
                         std::to_string(value) + ")");
            }
        }
        for (const katalog::TFieldLayout* field :
             {&layout::Width, &layout::Height, &layout::XPoints, &layout::YPoints}) {
            if (katalog::DecodeInteger(record, *field) == 0) {
                warn(field->FieldName, "zero", std::string(field->FieldName) + " is 0");
            }
        }
        const std::int64_t x = katalog::DecodeInteger(record, layout::XPoints);
        const std::int64_t y = katalog::DecodeInteger(record, layout::YPoints);
        const std::int64_t total = katalog::DecodeInteger(record, layout::TotalNumberPoints);
        if (x * y != total) {
            warn("TotalNumberPoints", "points",
                 "TotalNumberPoints is " + std::to_string(total) +
                     ", not X \u00D7 Y = " + std::to_string(x) + " \u00D7 " + std::to_string(y) +
                     " = " + std::to_string(x * y));
        }
    }

    // Texts that would not come back the same through dump and build: a
    // control character, or a byte the code page has no character for.
    template <typename EscapedName, typename Add>
    void CheckTexts(const unsigned char* record, EscapedName& escapedName, Add& add) const {
        for (const katalog::TFieldBinding& binding : katalog::RecordFields) {
            if (binding.Text == nullptr) {
                continue;
            }
            const katalog::TFieldLayout& field = binding.Layout;
            const unsigned char* bytes = record + field.Offset + 1;
            const std::size_t length = katalog::TextLength(record, field);
            if (AllPrintableAscii(bytes, length)) {
                continue;
            }
            unsigned char kinds = 0;
            for (std::size_t index = 0; index < length; ++index) {
                kinds |= kinds_[bytes[index]];
            }
            if (kinds == 0) {
                continue;
            }
            const auto of = [&] {
                return std::string(field.FieldName) + " of \"" + escapedName() + "\": ";
            };
            if ((kinds & Undefined) != 0) {
                const unsigned char* undefined = std::find_if(
                    bytes, bytes + length,
                    [this](unsigned char byte) { return (kinds_[byte] & Undefined) != 0; });
                char hex[8];
                std::snprintf(hex, sizeof hex, "0x%02X", *undefined);
                add(true, field.FieldName, "undefined-byte",
                    of() + "byte " + hex + " has no character in " + katalog::CodePageName());
            }
            if ((kinds & Control) != 0) {
                const std::optional<std::string> control =
                    FirstControl(katalog::DecodeText(record, field));
                add(true, field.FieldName, "control", of() + "control character " + *control);
            }
        }
    }

    std::function<void(TFinding)> report_;
    TProgress& progress_;
    std::array<unsigned char, 256> kinds_;  // TByteKind of each byte
    unsigned char undefined_ = 0;
    std::size_t total_ = 0;
    std::size_t records_ = 0;  // taken so far
    TNameIndex names_;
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
    TJsonReport(TOutput& output, const std::string& fileName)
        : output_(output), spool_(std::tmpfile()) {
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
            {"record", finding.Record > 0 ? nlohmann::ordered_json(finding.Record) : nullptr},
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

    void Finish(std::size_t records) {
        output_.Write(findings_ == 0 ? "],\n  \"warnings\": [" : "\n  ],\n  \"warnings\": [");
        if (spool_ != nullptr && std::fflush(spool_) == 0 && std::fseek(spool_, 0, SEEK_SET) == 0) {
            char buffer[1 << 16];
            for (std::size_t read = 0; (read = std::fread(buffer, 1, sizeof buffer, spool_)) > 0;) {
                output_.Write(std::string_view(buffer, read));
            }
        }
        output_.Write(kept_);
        output_.Write(std::string(warnings_ == 0 ? "]" : "\n  ]") +
                      ",\n  \"records\": " + std::to_string(records) + "\n}\n");
    }

private:
    TOutput& output_;
    std::FILE* spool_;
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
        json.emplace(output, catalogue.FileName);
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

}  // namespace

void AddCheckCommand(CLI::App& app, TCommandContext& context) {
    CLI::App* command = app.add_subcommand(
        "check",
        "Report trailing fragments, over-long texts, duplicate names, names without a colour "
        "class, and texts that would not survive dump and build; warn of types the window "
        "lists only through All");
    AddFileOption(*command, context);
    auto options = std::make_shared<TCheckOptions>();
    command->add_flag("--json", options->Json,
                      "Print a JSON object: the findings and the warnings, each with its record, "
                      "name, field, kind and message");
    command->add_flag("-q,--quiet", options->Quiet, "No progress on a terminal");
    command->callback([&context, options] {
        if (Check(context.Catalogue, *options) > 0) {
            context.ExitStatus = ExitFindings;
        }
    });
}

}  // namespace ktl
