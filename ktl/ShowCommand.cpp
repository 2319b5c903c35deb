// show: the property sheet of one type, as the window shows it.
#include <algorithm>
#include <iostream>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "Commands.h"
#include "Escapes.h"
#include "PropertySheet.h"
#include "Queries.h"
#include "RecordFormats.h"
#include "TypeTable.h"

namespace ktl {
namespace {

void PrintText(const katalog::TPropertySheet& sheet) {
    std::cout << Escaped(sheet.Caption) << '\n';
    for (std::size_t index = 0; index < katalog::PropertyCount; ++index) {
        std::cout << katalog::SheetRows[index].Heading << '\t' << Escaped(sheet.Values[index])
                  << '\n';
    }
}

// The window's texts, then the type's name and its record's own fields,
// as dump --format json gives them.
void PrintJson(const katalog::TPropertySheet& sheet, const katalog::TPanelType& type) {
    nlohmann::ordered_json fields = nlohmann::ordered_json::array();
    for (std::size_t index = 0; index < katalog::PropertyCount; ++index) {
        fields.push_back({katalog::SheetRows[index].Heading, sheet.Values[index]});
    }
    std::string object;
    AppendJsonRecord(object, type);
    const nlohmann::ordered_json document{{"caption", sheet.Caption},
                                          {"fields", fields},
                                          {"name", type.Name},
                                          {"record", nlohmann::ordered_json::parse(object)}};
    std::cout << document.dump(2) << '\n';
}

// The edits from one text to another, letter case ignored; stops counting
// past `most`.
std::size_t Distance(const std::string& from, const std::string& to, std::size_t most) {
    if ((from.size() > to.size() ? from.size() - to.size() : to.size() - from.size()) > most) {
        return most + 1;
    }
    std::vector<std::size_t> previous(to.size() + 1);
    std::vector<std::size_t> current(to.size() + 1);
    for (std::size_t column = 0; column <= to.size(); ++column) {
        previous[column] = column;
    }
    for (std::size_t row = 1; row <= from.size(); ++row) {
        current[0] = row;
        std::size_t least = current[0];
        for (std::size_t column = 1; column <= to.size(); ++column) {
            const std::size_t change = from[row - 1] == to[column - 1] ? 0 : 1;
            current[column] = std::min(
                {previous[column] + 1, current[column - 1] + 1, previous[column - 1] + change});
            least = std::min(least, current[column]);
        }
        if (least > most) {
            return most + 1;
        }
        std::swap(previous, current);
    }
    return previous[to.size()];
}

// The names nearest the one asked for, letter case ignored: the same name
// in another case alone where there is one; else at most three, none
// further than a third of it.
std::vector<std::string> NearestNames(const katalog::TCatalogue& catalogue,
                                      const std::string& asked) {
    katalog::TNameList names;
    katalog::LoadAllTypes(catalogue, names);
    const std::string folded = katalog::FoldedCase(asked);
    const std::size_t most = std::max<std::size_t>(2, folded.size() / 3);
    std::vector<std::pair<std::size_t, std::string>> near;
    for (std::string& name : names.Names) {
        const std::size_t distance = Distance(katalog::FoldedCase(name), folded, most);
        if (distance <= most && std::none_of(near.begin(), near.end(), [&](const auto& known) {
                return known.second == name;
            })) {
            near.emplace_back(distance, std::move(name));
        }
    }
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& left, const auto& right) { return left.first < right.first; });
    // Where the name differs only in letter case, that is what was meant.
    if (!near.empty() && near.front().first == 0) {
        near.erase(std::find_if(near.begin(), near.end(),
                                [](const auto& known) { return known.first != 0; }),
                   near.end());
    }
    std::vector<std::string> nearest;
    for (std::size_t index = 0; index < near.size() && index < 3; ++index) {
        nearest.push_back(std::move(near[index].second));
    }
    return nearest;
}

}  // namespace

void AddShowCommand(CLI::App& app, TCommandContext& context) {
    CLI::App* command =
        app.add_subcommand("show", "Print the properties of the first type of the given name");
    AddFileOption(*command, context);
    auto name = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    command->add_option("NAME", *name, "Type name, exactly as stored")->required();
    command->add_flag("--json", *json, "Print JSON instead of text");
    command->callback([name, json, &context] {
        const std::optional<katalog::TPanelType> type =
            katalog::FindFirstType(context.Catalogue, *name);
        if (!type) {
            std::cerr << "ktl: " << Escaped(context.Catalogue.FileName) << ": no type named \""
                      << Escaped(*name) << "\"";
            const std::vector<std::string> nearest = NearestNames(context.Catalogue, *name);
            for (std::size_t index = 0; index < nearest.size(); ++index) {
                std::cerr << (index == 0                    ? "; did you mean "
                              : index + 1 == nearest.size() ? " or "
                                                            : ", ")
                          << Escaped(nearest[index]);
            }
            std::cerr << (nearest.empty() ? "\n" : "?\n");
            context.ExitStatus = ExitFindings;
            return;
        }
        const katalog::TPropertySheet sheet = katalog::PropertySheet(*type);
        if (*json) {
            PrintJson(sheet, *type);
        } else {
            PrintText(sheet);
        }
    });
}

}  // namespace ktl
