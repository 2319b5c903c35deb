// compare: types side by side, a column each and a row per property, the
// rows whose values differ marked.
#include <algorithm>
#include <iostream>
#include <nlohmann/json.hpp>

#include "CommandLine.h"
#include "Commands.h"
#include "Escapes.h"
#include "TypeNames.h"
#include "TypeTable.h"
#include "Utf8.h"

namespace ktl {
namespace {

// The columns a text takes on a terminal: a character each.
std::size_t Columns(std::string_view text) {
    std::size_t columns = 0;
    for (std::size_t index = 0; index < text.size();) {
        const katalog::TUtf8Character character = katalog::DecodeUtf8(text, index);
        // A byte that does not decode has Length 0; stepping at least one byte keeps the loop from
        // standing still, and counts that byte as one column.
        index += std::max<std::size_t>(1, character.Length);
        ++columns;
    }
    return columns;
}

// Pads by columns, not bytes: a two-byte letter padded to 5 gets 4 spaces. The min keeps the
// unsigned subtraction from wrapping where the text is wider than width; such a text is left
// unpadded.
void Pad(std::string& line, std::string_view text, std::size_t width) {
    line += text;
    line.append(width - std::min(width, Columns(text)), ' ');
}

void PrintJson(const katalog::TTypeTable& table, const std::vector<std::size_t>& records,
               const std::vector<bool>& differs) {
    nlohmann::ordered_json properties = nlohmann::ordered_json::array();
    // Column 0 is left out, as the types array carries the names. Both arrays follow the order of
    // records, so values[i] belongs to types[i].
    for (std::size_t column = 1; column < katalog::TableColumnCount; ++column) {
        nlohmann::ordered_json values = nlohmann::ordered_json::array();
        for (const std::size_t record : records) {
            values.push_back(table.Cell(record, column));
        }
        properties.push_back({{"heading", katalog::Properties[column].Heading},
                              {"field", katalog::Properties[column].Field},
                              {"values", values},
                              {"differ", static_cast<bool>(differs[column])}});
    }
    nlohmann::ordered_json types = nlohmann::ordered_json::array();
    for (const std::size_t record : records) {
        types.push_back(table.Name(record));
    }
    const nlohmann::ordered_json document{{"types", types}, {"properties", properties}};
    // Cells go in unescaped here, and dump would throw on invalid UTF-8; with replace it writes
    // the replacement character instead.
    std::cout << document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

// Aligned columns, "* " before a row whose values differ, so that it shows
// without colour.
void PrintText(const katalog::TTypeTable& table, const std::vector<std::size_t>& records,
               const std::vector<bool>& differs) {
    // The table is turned on its side: cells[column] is one printed line, with the heading at
    // index 0 and the record at position i in cell i + 1. That is why widths has one entry more
    // than records.
    std::vector<std::vector<std::string>> cells(katalog::TableColumnCount);
    std::vector<std::size_t> widths(records.size() + 1, 0);
    for (std::size_t column = 0; column < katalog::TableColumnCount; ++column) {
        cells[column].emplace_back(katalog::Properties[column].Heading);
        for (const std::size_t record : records) {
            // Escaped before it is measured, so that the widths fit the text actually printed.
            cells[column].push_back(Escaped(table.Cell(record, column)));
        }
        for (std::size_t cell = 0; cell < cells[column].size(); ++cell) {
            widths[cell] = std::max(widths[cell], Columns(cells[column][cell]));
        }
    }
    // A second pass, because the padding of the first line already depends on the widest cell of
    // every line.
    for (std::size_t column = 0; column < katalog::TableColumnCount; ++column) {
        std::string line = differs[column] ? "* " : "  ";
        for (std::size_t cell = 0; cell < cells[column].size(); ++cell) {
            // The last cell is not padded, so lines carry no trailing spaces. The others get two
            // spaces beyond the widest: a width of 7 pads to 9.
            if (cell + 1 == cells[column].size()) {
                line += cells[column][cell];
            } else {
                Pad(line, cells[column][cell], widths[cell] + 2);
            }
        }
        std::cout << line << '\n';
    }
}

}  // namespace

void AddCompareCommand(CLI::App& app, TCommandContext& context) {
    TCommand command(app, "compare",
                     "Print types side by side, a column each, marking the properties that differ");
    command.File(context);
    // The callback runs after this function has returned, so the variables the options write to
    // live on the heap, kept alive by the callback's copies of the pointers.
    auto names = std::make_shared<std::vector<std::string>>();
    auto json = std::make_shared<bool>(false);
    command
        .Texts("NAME", *names,
               "Type names (two or more): as stored, or the one that matches with letter "
               "case ignored")
        .Required()
        .Expected(2, -1);
    command.Flag("--json", *json, "Print JSON instead of aligned columns");
    command.Runs([names, json, &context] {
        // The catalogue read once, standard input too.
        const katalog::TTypeTable table(context.Catalogue);
        std::vector<std::size_t> records;
        for (const std::string& name : *names) {
            // The first name without a match ends the work with ExitFindings, before anything of
            // the comparison is printed.
            const std::optional<std::size_t> record = FindNamedType(table, name);
            if (!record) {
                context.ExitStatus = ExitFindings;
                return;
            }
            records.push_back(*record);
        }
        // Entry 0 stays false, so the first line is never marked. Comparing each record with the
        // first is enough: if all equal it, they equal each other. The same type named twice gives
        // two columns and no difference between them.
        std::vector<bool> differs(katalog::TableColumnCount, false);
        for (std::size_t column = 1; column < katalog::TableColumnCount; ++column) {
            differs[column] = std::any_of(records.begin(), records.end(), [&](std::size_t record) {
                return table.Value(record, column) != table.Value(records.front(), column);
            });
        }
        if (*json) {
            PrintJson(table, records, differs);
        } else {
            PrintText(table, records, differs);
        }
    });
}

}  // namespace ktl
