// compare: types side by side, a column each and a row per property, the
// rows whose values differ marked.
#include <algorithm>
#include <iostream>
#include <nlohmann/json.hpp>

#include "Commands.h"
#include "Escapes.h"
#include "Queries.h"
#include "TypeTable.h"
#include "Utf8.h"

namespace ktl {
namespace {

// The columns a text takes on a terminal: a character each.
std::size_t Columns(std::string_view text) {
    std::size_t columns = 0;
    for (std::size_t index = 0; index < text.size();) {
        const katalog::TUtf8Character character = katalog::DecodeUtf8(text, index);
        index += std::max<std::size_t>(1, character.Length);
        ++columns;
    }
    return columns;
}

void Pad(std::string& line, std::string_view text, std::size_t width) {
    line += text;
    line.append(width - std::min(width, Columns(text)), ' ');
}

}  // namespace

void AddCompareCommand(CLI::App& app, TCommandContext& context) {
    CLI::App* command = app.add_subcommand(
        "compare", "Print types side by side, a column each, marking the properties that differ");
    AddFileOption(*command, context);
    auto names = std::make_shared<std::vector<std::string>>();
    auto json = std::make_shared<bool>(false);
    command->add_option("NAME", *names, "Type names, exactly as stored (two or more)")
        ->required()
        ->expected(2, -1);
    command->add_flag("--json", *json, "Print JSON instead of aligned columns");
    command->callback([names, json, &context] {
        std::vector<katalog::TTableRow> rows(names->size());
        for (std::size_t index = 0; index < names->size(); ++index) {
            const std::optional<katalog::TPanelType> type =
                katalog::FindFirstType(context.Catalogue, (*names)[index]);
            if (!type) {
                std::cerr << "ktl: " << Escaped(context.Catalogue.FileName) << ": no type named \""
                          << Escaped((*names)[index]) << "\"\n";
                context.ExitStatus = ExitFindings;
                return;
            }
            katalog::FillTableRow(*type, rows[index]);
        }
        const auto differs = [&rows](std::size_t column) {
            return std::any_of(rows.begin(), rows.end(), [&](const katalog::TTableRow& row) {
                return row.Values[column] != rows.front().Values[column];
            });
        };
        if (*json) {
            nlohmann::ordered_json properties = nlohmann::ordered_json::array();
            for (std::size_t column = 1; column < katalog::TableColumnCount; ++column) {
                nlohmann::ordered_json values = nlohmann::ordered_json::array();
                for (const katalog::TTableRow& row : rows) {
                    values.push_back(row.Cell(column));
                }
                properties.push_back({{"heading", katalog::TableColumns[column].Heading},
                                      {"field", katalog::TableColumns[column].Field},
                                      {"values", values},
                                      {"differ", differs(column)}});
            }
            const nlohmann::ordered_json document{{"types", *names}, {"properties", properties}};
            std::cout << document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
                      << '\n';
            return;
        }
        // "* " before a row whose values differ, so that it shows without colour.
        std::vector<std::vector<std::string>> cells(katalog::TableColumnCount);
        std::vector<std::size_t> widths(rows.size() + 1, 0);
        for (std::size_t column = 0; column < katalog::TableColumnCount; ++column) {
            cells[column].push_back(std::string(katalog::TableColumns[column].Heading));
            for (const katalog::TTableRow& row : rows) {
                cells[column].push_back(Escaped(row.Cell(column)));
            }
            for (std::size_t cell = 0; cell < cells[column].size(); ++cell) {
                widths[cell] = std::max(widths[cell], Columns(cells[column][cell]));
            }
        }
        for (std::size_t column = 0; column < katalog::TableColumnCount; ++column) {
            std::string line = column > 0 && differs(column) ? "* " : "  ";
            for (std::size_t cell = 0; cell < cells[column].size(); ++cell) {
                if (cell + 1 == cells[column].size()) {
                    line += cells[column][cell];
                } else {
                    Pad(line, cells[column][cell], widths[cell] + 2);
                }
            }
            std::cout << line << '\n';
        }
    });
}

}  // namespace ktl
