// check: what a catalogue's maker would want to fix, with record numbers.
#include <iostream>
#include <unordered_map>

#include "CatalogFile.h"
#include "Commands.h"

namespace ktl {
namespace {

std::size_t Check() {
    katalog::CatalogReader reader(katalog::CatalogReader::DefaultBlockSize,
                                  katalog::CatalogReader::TMode::ReadAhead);
    reader.Open();
    std::size_t findings = 0;
    auto report = [&findings](const std::string& text) {
        std::cout << text << '\n';
        ++findings;
    };
    std::unordered_map<std::string, std::size_t> firstRecordOfName;
    std::string name;
    while (!reader.AtEnd()) {
        const unsigned char* record = reader.ReadNextRecord();
        const std::string number = "record " + std::to_string(reader.RecordsRead()) + ": ";
        for (const katalog::FieldBinding& binding : katalog::RecordFields) {
            const katalog::FieldLayout& field = binding.Layout;
            if (field.Kind == katalog::FieldKind::Text &&
                katalog::StoredTextLength(record, field) > field.Width - 1) {
                report(number + field.FieldName + ": length byte " +
                       std::to_string(katalog::StoredTextLength(record, field)) +
                       " is over the capacity " + std::to_string(field.Width - 1));
            }
        }
        katalog::DecodeText(record, katalog::layout::Name, name);
        const auto [first, inserted] = firstRecordOfName.try_emplace(name, reader.RecordsRead());
        if (!inserted) {
            report(number + "duplicate name \"" + name + "\", first at record " +
                   std::to_string(first->second));
        }
        if (name.find_first_of("RCF") == std::string::npos) {
            report(number + "name \"" + name + "\" has none of R, C, F");
        }
    }
    if (reader.TrailingBytes() > 0) {
        report("trailing fragment of " + std::to_string(reader.TrailingBytes()) +
               " bytes after record " + std::to_string(reader.RecordsRead()));
    }
    std::cout << reader.FileName() << ": " << reader.RecordsRead() << " records, "
              << (findings == 0
                      ? std::string("no findings")
                      : std::to_string(findings) + (findings == 1 ? " finding" : " findings"))
              << '\n';
    return findings;
}

}  // namespace

void AddCheckCommand(CLI::App& app, CommandContext& context) {
    CLI::App* command = app.add_subcommand("check",
                                           "Report trailing fragments, over-long texts, duplicate "
                                           "names and names without a colour class");
    AddFileOption(*command);
    command->callback([&context] {
        if (Check() > 0) {
            context.ExitStatus = ExitFindings;
        }
    });
}

}  // namespace ktl
