// list and search: names, one per line, in file order.
#include <iostream>

#include "Commands.h"
#include "Queries.h"

namespace ktl {
namespace {

void PrintName(const std::string& name) { std::cout << name << '\n'; }

}  // namespace

void AddListCommand(CLI::App& app, CommandContext&) {
    CLI::App* command = app.add_subcommand("list", "Print every type name, in file order");
    AddFileOption(*command);
    command->callback([] { katalog::LoadAllTypes(PrintName); });
}

void AddSearchCommand(CLI::App& app, CommandContext&) {
    CLI::App* command = app.add_subcommand(
        "search", "Print the names meeting every given criterion, in file order");
    AddFileOption(*command);
    auto criteria = std::make_shared<katalog::SearchCriteria>();
    command->add_option("--color-code", criteria->ColorCode,
                        "Text the name must contain (R, C, F, FH)");
    command->add_option("--brightness", criteria->Brightness, "Brightness class")
        ->check(CLI::IsMember({"HIGH", "LOW"}));
    command->add_option("--x-points", criteria->XPointsFilter, "Points across")->type_name("N");
    command->add_option("--y-points", criteria->YPointsFilter, "Points down")->type_name("N");
    command->callback([criteria] { katalog::SearchTypes(*criteria, PrintName); });
}

}  // namespace ktl
