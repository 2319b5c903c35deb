// list and search: names, one per line, in file order.
#include <memory>
#include <string>
#include <string_view>

#include "Commands.h"
#include "Output.h"
#include "Queries.h"

namespace ktl {
namespace {

// Each name a line, made on the worker that found it and written in file
// order; the names before a failure are written too.
class TLineSink : public katalog::TNameSink {
public:
    void Begin(std::size_t parts, std::size_t) override { lines_.Make(parts); }
    void Add(std::size_t part, std::string_view name) override {
        std::string& lines = lines_[part];
        lines += name;
        lines += '\n';
    }
    bool Take(std::size_t part) override {
        output_.Write(lines_[part]);
        lines_[part].clear();
        return true;
    }

private:
    TOutput output_;
    katalog::TParts<std::string> lines_;
};

}  // namespace

void AddListCommand(CLI::App& app, CommandContext& context) {
    CLI::App* command = app.add_subcommand("list", "Print every type name, in file order");
    AddFileOption(*command, context);
    command->callback([&context] {
        TLineSink lines;
        katalog::LoadAllTypes(context.Catalogue, lines);
    });
}

void AddSearchCommand(CLI::App& app, CommandContext& context) {
    CLI::App* command = app.add_subcommand(
        "search", "Print the names meeting every given criterion, in file order");
    AddFileOption(*command, context);
    auto criteria = std::make_shared<katalog::SearchCriteria>();
    command->add_option("--color-code", criteria->ColorCode,
                        "Text the name must contain (R, C, F, FH)");
    command->add_option("--brightness", criteria->Brightness, "Brightness class")
        ->check(CLI::IsMember({"HIGH", "LOW"}));
    command->add_option("--x-points", criteria->XPointsFilter, "Points across")->type_name("N");
    command->add_option("--y-points", criteria->YPointsFilter, "Points down")->type_name("N");
    command->callback([criteria, &context] {
        TLineSink lines;
        katalog::SearchTypes(context.Catalogue, *criteria, lines);
    });
}

}  // namespace ktl
