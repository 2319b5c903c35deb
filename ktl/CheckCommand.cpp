// check: what a catalogue's maker would want to fix, with record numbers;
// and, as warnings, the types the window lists only through All.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "CatalogFile.h"
#include "Choices.h"
#include "CodePage.h"
#include "Commands.h"
#include "Letters.h"
#include "Output.h"
#include "Parallel.h"
#include "Progress.h"
#include "Visible.h"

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

// The first record of each distinct name, in little memory: the names'
// bytes in one block, and a table of where each is and its record.
class TNameIndex {
public:
    // The first record of the name, if it was added before; else adds it.
    std::optional<std::uint32_t> FirstOrAdd(std::string_view name, std::uint32_t record) {
        if (2 * (used_ + 1) > slots_.size()) {
            Grow();
        }
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = std::hash<std::string_view>()(name) & mask;;
             slot = (slot + 1) & mask) {
            const std::uint64_t entry = slots_[slot];
            if (entry == 0) {
                if (text_.size() + name.size() + 1 > 0xFFFFFFFEu) {
                    throw CommandFailure("the names take more than 4 GiB to check");
                }
                slots_[slot] = (static_cast<std::uint64_t>(text_.size() + 1) << 32) | record;
                text_ += static_cast<char>(name.size());
                text_ += name;
                ++used_;
                return std::nullopt;
            }
            if (NameAt(entry) == name) {
                return static_cast<std::uint32_t>(entry);
            }
        }
    }

private:
    std::string_view NameAt(std::uint64_t entry) const {
        const std::size_t at = static_cast<std::size_t>(entry >> 32) - 1;
        return {text_.data() + at + 1, static_cast<unsigned char>(text_[at])};
    }
    void Grow() {
        std::vector<std::uint64_t> old(std::max<std::size_t>(1024, 2 * slots_.size()), 0);
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        for (const std::uint64_t entry : old) {
            if (entry != 0) {
                std::size_t slot = std::hash<std::string_view>()(NameAt(entry)) & mask;
                while (slots_[slot] != 0) {
                    slot = (slot + 1) & mask;
                }
                slots_[slot] = entry;
            }
        }
    }

    std::string text_;                  // each name: its length, then its bytes
    std::vector<std::uint64_t> slots_;  // where a name is, plus one, and its first record; 0 free
    std::size_t used_ = 0;
};

bool IsChoice(std::int32_t value, const auto& choices) {
    return std::find(choices.begin(), choices.end(), value) != choices.end();
}

// Each block's names and the findings that need no other record, made on
// the worker that read it; duplicate names are found at Take, in file order.
class TCheckWork : public katalog::TBlockWork {
public:
    TCheckWork(std::function<void(TFinding)> report, TProgress& progress)
        : report_(std::move(report)), progress_(progress) {}

    void Begin(std::size_t parts, std::size_t records) override {
        parts_.Make(parts);
        total_ = records;
    }
    void Look(const unsigned char* records, std::size_t count, std::size_t part) override {
        TPart& into = parts_[part];
        into.Names.resize(count);
        for (std::size_t index = 0; index < count; ++index) {
            const unsigned char* record = records + index * katalog::RecordSize;
            std::string& name = into.Names[index];
            katalog::DecodeText(record, katalog::layout::Name, name);
            const auto add = [&](bool afterDuplicates, std::string field, std::string kind,
                                 std::string message, bool warning = false) {
                into.Findings.push_back({index, afterDuplicates,
                                         TFinding{0, name, std::move(field), std::move(kind),
                                                  std::move(message), warning}});
            };
            for (const katalog::FieldBinding& binding : katalog::RecordFields) {
                const katalog::FieldLayout& field = binding.Layout;
                if (field.Kind == katalog::FieldKind::Text &&
                    katalog::StoredTextLength(record, field) > field.Width - 1) {
                    add(false, field.FieldName, "length",
                        std::string(field.FieldName) + ": length byte " +
                            std::to_string(katalog::StoredTextLength(record, field)) +
                            " is over the capacity " + std::to_string(field.Width - 1));
                }
            }
            if (!katalog::BasicColor(name)) {
                add(true, "Name", "colour-class",
                    "name \"" + Visible(name) + "\" has none of R, C, F");
            }
            CheckTexts(record, name, add);
            // The window's X and Y choices are fixed: a type of other
            // points is listed only by All.
            const std::int32_t x = katalog::DecodeInteger(record, katalog::layout::XPoints);
            const std::int32_t y = katalog::DecodeInteger(record, katalog::layout::YPoints);
            std::string missing;
            if (!IsChoice(x, katalog::XPointsChoices)) {
                missing = "X = " + std::to_string(x) + " is none of the window's X choices";
            }
            if (!IsChoice(y, katalog::YPointsChoices)) {
                missing += (missing.empty() ? "" : ", and ") +
                           ("Y = " + std::to_string(y) + " is none of the window's Y choices");
            }
            if (!missing.empty()) {
                add(true, IsChoice(x, katalog::XPointsChoices) ? "YPoints" : "XPoints",
                    "unreachable",
                    "warning: \"" + Visible(name) + "\" is listed only by All: " + missing, true);
            }
        }
    }
    bool Take(std::size_t part) override {
        TPart& from = parts_[part];
        auto finding = from.Findings.begin();
        const auto reportFor = [&](std::size_t index, std::size_t number, bool afterDuplicates) {
            for (; finding != from.Findings.end() && finding->Record == index &&
                   (afterDuplicates || !finding->AfterDuplicates);
                 ++finding) {
                finding->Finding.Record = number;
                report_(std::move(finding->Finding));
            }
        };
        for (std::size_t index = 0; index < from.Names.size(); ++index) {
            const std::size_t number = records_ + index + 1;
            reportFor(index, number, false);
            const std::string& name = from.Names[index];
            if (const std::optional<std::uint32_t> first =
                    names_.FirstOrAdd(name, static_cast<std::uint32_t>(number))) {
                report_({number, name, "Name", "duplicate",
                         "duplicate name \"" + Visible(name) + "\", first at record " +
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

private:
    // Texts that would not come back the same through dump and build: a
    // control character, or a byte the code page has no character for.
    template <typename Add>
    static void CheckTexts(const unsigned char* record, const std::string& name, Add& add) {
        std::string text;
        for (const katalog::FieldBinding& binding : katalog::RecordFields) {
            if (binding.Text == nullptr) {
                continue;
            }
            const katalog::FieldLayout& field = binding.Layout;
            const std::string of = std::string(field.FieldName) + " of \"" + Visible(name) + "\": ";
            const unsigned char* bytes = record + field.Offset + 1;
            const std::size_t length = katalog::TextLength(record, field);
            if (const auto undefined =
                    std::find_if(bytes, bytes + length, katalog::IsUndefinedByte);
                undefined != bytes + length) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "0x%02X", *undefined);
                add(true, field.FieldName, "undefined-byte",
                    of + "byte " + hex + " has no character in " + katalog::CodePageName());
            }
            katalog::DecodeText(record, field, text);
            if (const std::optional<std::string> control = FirstControl(text)) {
                add(true, field.FieldName, "control", of + "control character " + *control);
            }
        }
    }

    struct TPending {
        std::size_t Record;    // in its block
        bool AfterDuplicates;  // reported after the record's duplicate name, if any
        TFinding Finding;
    };
    struct TPart {
        std::vector<std::string> Names;
        std::vector<TPending> Findings;  // in record order
    };

    std::function<void(TFinding)> report_;
    TProgress& progress_;
    katalog::TParts<TPart> parts_;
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

// The number of findings; the warnings do not count.
std::size_t Check(const katalog::TCatalogue& catalogue, const TCheckOptions& options) {
    TOutput output;
    TProgress progress(catalogue.FileName, options.Quiet);
    std::size_t findings = 0;
    std::size_t warnings = 0;
    nlohmann::ordered_json found = nlohmann::ordered_json::array();
    nlohmann::ordered_json warned = nlohmann::ordered_json::array();
    const auto report = [&](TFinding finding) {
        (finding.Warning ? warnings : findings) += 1;
        if (!options.Json) {
            progress.Finish();
            output.Write((finding.Record > 0 ? "record " + std::to_string(finding.Record) + ": "
                                             : std::string()) +
                         finding.Message + "\n");
            return;
        }
        nlohmann::ordered_json object{
            {"record", finding.Record > 0 ? nlohmann::ordered_json(finding.Record) : nullptr},
            {"name", finding.Record > 0 ? nlohmann::ordered_json(finding.Name) : nullptr},
            {"field", finding.Field.empty() ? nlohmann::ordered_json()
                                            : nlohmann::ordered_json(finding.Field)},
            {"kind", finding.Kind},
            {"message", finding.Message}};
        (finding.Warning ? warned : found).push_back(std::move(object));
    };
    TCheckWork work(report, progress);
    const katalog::TScanEnd end = katalog::ScanCatalogue(catalogue, work);
    progress.Finish();
    if (end.TrailingBytes > 0) {
        report({0, "", "", "fragment",
                "trailing fragment of " + std::to_string(end.TrailingBytes) +
                    " bytes after record " + std::to_string(end.Records)});
    }
    if (options.Json) {
        const nlohmann::ordered_json document{{"file", catalogue.FileName},
                                              {"records", end.Records},
                                              {"findings", std::move(found)},
                                              {"warnings", std::move(warned)}};
        output.Write(document.dump(2) + "\n");
        return findings;
    }
    output.Write(Visible(catalogue.FileName) + ": " + Counted(end.Records, "record", "records") +
                 ", " + (findings == 0 ? "no findings" : Counted(findings, "finding", "findings")) +
                 (warnings == 0 ? "" : ", " + Counted(warnings, "warning", "warnings")) + "\n");
    return findings;
}

}  // namespace

void AddCheckCommand(CLI::App& app, CommandContext& context) {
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
