// check: what a catalogue's maker would want to fix, with record numbers.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <unordered_map>

#include "CatalogFile.h"
#include "CodePage.h"
#include "Commands.h"
#include "Letters.h"
#include "Output.h"
#include "Parallel.h"
#include "Visible.h"

namespace ktl {
namespace {

// Each block's names and the findings that need no other record, made on
// the worker that read it; duplicate names are found at Take, in file order.
class TCheckWork : public katalog::TBlockWork {
public:
    explicit TCheckWork(TOutput& output) : output_(output) {}

    void Begin(std::size_t parts, std::size_t) override { parts_.Make(parts); }
    void Look(const unsigned char* records, std::size_t count, std::size_t part) override {
        TPart& into = parts_[part];
        into.Names.resize(count);
        for (std::size_t index = 0; index < count; ++index) {
            const unsigned char* record = records + index * katalog::RecordSize;
            for (const katalog::FieldBinding& binding : katalog::RecordFields) {
                const katalog::FieldLayout& field = binding.Layout;
                if (field.Kind == katalog::FieldKind::Text &&
                    katalog::StoredTextLength(record, field) > field.Width - 1) {
                    into.Findings.push_back(
                        {index, false,
                         std::string(field.FieldName) + ": length byte " +
                             std::to_string(katalog::StoredTextLength(record, field)) +
                             " is over the capacity " + std::to_string(field.Width - 1)});
                }
            }
            std::string& name = into.Names[index];
            katalog::DecodeText(record, katalog::layout::Name, name);
            if (!katalog::BasicColor(name)) {
                into.Findings.push_back(
                    {index, true, "name \"" + Visible(name) + "\" has none of R, C, F"});
            }
            CheckTexts(record, name, index, into);
        }
    }
    bool Take(std::size_t part) override {
        TPart& from = parts_[part];
        auto finding = from.Findings.begin();
        for (std::size_t index = 0; index < from.Names.size(); ++index) {
            const std::size_t number = records_ + index + 1;
            for (; finding != from.Findings.end() && finding->Record == index &&
                   !finding->AfterDuplicates;
                 ++finding) {
                Report(number, finding->Text);
            }
            const auto [first, inserted] =
                firstRecordOfName_.try_emplace(from.Names[index], number);
            if (!inserted) {
                Report(number, "duplicate name \"" + from.Names[index] + "\", first at record " +
                                   std::to_string(first->second));
            }
            for (; finding != from.Findings.end() && finding->Record == index; ++finding) {
                Report(number, finding->Text);
            }
        }
        records_ += from.Names.size();
        from.Names.clear();
        from.Findings.clear();
        return true;
    }

    std::size_t Findings() const { return findings_; }
    void Report(const std::string& text) {
        output_.Write(text);
        output_.Write("\n");
        ++findings_;
    }

private:
    struct TFinding;
    struct TPart;
    // Texts that would not come back the same through dump and build: a
    // control character, or a byte the code page has no character for.
    static void CheckTexts(const unsigned char* record, const std::string& name, std::size_t index,
                           TPart& into) {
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
                into.Findings.push_back(
                    {index, true,
                     of + "byte " + hex + " has no character in " + katalog::CodePageName()});
            }
            katalog::DecodeText(record, field, text);
            if (const std::optional<std::string> control = FirstControl(text)) {
                into.Findings.push_back({index, true, of + "control character " + *control});
            }
        }
    }

    struct TFinding {
        std::size_t Record;    // in its block
        bool AfterDuplicates;  // reported after the record's duplicate name, if any
        std::string Text;
    };
    struct TPart {
        std::vector<std::string> Names;
        std::vector<TFinding> Findings;  // in record order
    };
    void Report(std::size_t record, const std::string& text) {
        Report("record " + std::to_string(record) + ": " + text);
    }

    TOutput& output_;
    katalog::TParts<TPart> parts_;
    std::size_t records_ = 0;  // taken so far
    std::unordered_map<std::string, std::size_t> firstRecordOfName_;
    std::size_t findings_ = 0;
};

std::size_t Check(const katalog::TCatalogue& catalogue) {
    TOutput output;
    TCheckWork work(output);
    const katalog::TScanEnd end = katalog::ScanCatalogue(catalogue, work);
    if (end.TrailingBytes > 0) {
        work.Report("trailing fragment of " + std::to_string(end.TrailingBytes) +
                    " bytes after record " + std::to_string(end.Records));
    }
    const std::size_t findings = work.Findings();
    output.Write(Visible(catalogue.FileName) + ": " + std::to_string(end.Records) + " records, " +
                 (findings == 0
                      ? std::string("no findings")
                      : std::to_string(findings) + (findings == 1 ? " finding" : " findings")) +
                 "\n");
    return findings;
}

}  // namespace

void AddCheckCommand(CLI::App& app, CommandContext& context) {
    CLI::App* command = app.add_subcommand("check",
                                           "Report trailing fragments, over-long texts, duplicate "
                                           "names, names without a colour class, and texts "
                                           "that would not survive dump and build");
    AddFileOption(*command, context);
    command->callback([&context] {
        if (Check(context.Catalogue) > 0) {
            context.ExitStatus = ExitFindings;
        }
    });
}

}  // namespace ktl
