// show: the property sheet of one type, as the window shows it.
#include <algorithm>
#include <iostream>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "CommandLine.h"
#include "Commands.h"
#include "Escapes.h"
#include "PropertySheet.h"
#include "RecordFormats.h"
#include "TypeNames.h"
#include "TypeTable.h"

namespace ktl {
namespace {

// One line for the caption, then a heading, a tab and a value for each property. Caption and
// values are escaped, unlike in the JSON form, where the library does its own escaping.
void PrintText(const katalog::TPropertySheet& sheet) {
    std::cout << Escaped(sheet.Caption) << '\n';
    for (std::size_t index = 0; index < katalog::PropertyCount; ++index) {
        std::cout << katalog::SheetHeading(index) << '\t' << Escaped(sheet.Values[index]) << '\n';
    }
}

// The window's texts, then the type's name and its record's own fields,
// as dump --format json gives them.
void PrintJson(const katalog::TPropertySheet& sheet, const katalog::TPanelType& type) {
    nlohmann::ordered_json fields = nlohmann::ordered_json::array();
    for (std::size_t index = 0; index < katalog::PropertyCount; ++index) {
        // As fields is already an array, the braces append a two-element array, heading then
        // value. On an object the same call would add a member instead.
        fields.push_back({katalog::SheetHeading(index), sheet.Values[index]});
    }
    // The record goes through the shared JSON writer and is parsed back, so its member names and
    // values have one source. The ordered type keeps the members in record order through the
    // parse.
    std::string object;
    AppendJsonRecord(object, type);
    const nlohmann::ordered_json document{{"caption", sheet.Caption},
                                          {"fields", fields},
                                          {"name", type.Name},
                                          {"record", nlohmann::ordered_json::parse(object)}};
    std::cout << document.dump(2) << '\n';
}

}  // namespace

void AddShowCommand(CLI::App& app, TCommandContext& context) {
    TCommand command(app, "show", "Print the properties of the first type of the given name");
    command.File(context);
    // Shared and captured by value, because the callback runs after this function has returned.
    // The context is captured by reference and must outlive the command.
    auto name = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    command
        .Text("NAME", *name,
              "Type name: as stored, or the one that matches with letter case ignored")
        .Required();
    command.Flag("--json", *json, "Print JSON instead of text");
    command.Runs([name, json, &context] {
        // Made inside the callback, so the catalogue is read from the context when the command
        // runs, not when it is registered.
        const katalog::TTypeTable table(context.Catalogue, katalog::TTypeTable::TParts::Stored());
        const std::optional<std::size_t> record = FindNamedType(table, *name);
        if (!record) {
            // FindNamedType has already told the reason on standard error, so only the exit status
            // is left to set.
            context.ExitStatus = ExitFindings;
            return;
        }
        const katalog::TPanelType type = table.Type(*record);
        const katalog::TPropertySheet sheet = katalog::PropertySheet(type);
        if (*json) {
            PrintJson(sheet, type);
        } else {
            PrintText(sheet);
        }
    });
}

}  // namespace ktl
