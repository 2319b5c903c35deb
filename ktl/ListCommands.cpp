// list and search: names, one per line, in file order.
#include <memory>
#include <string>
#include <string_view>

#include "Commands.h"
#include "Output.h"
#include "Queries.h"
#include "Visible.h"

namespace ktl {
namespace {

// Each name a line, made on the worker that found it and written in file
// order; the names before a failure are written too. A name is always one
// line: its control characters are shown as escapes.
class TLineSink : public katalog::TNameSink {
public:
    void Begin(std::size_t parts, std::size_t) override { lines_.Make(parts); }
    void Add(std::size_t part, std::string_view name) override {
        std::string& lines = lines_[part];
        AppendVisible(lines, name);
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
    AddDecimalOption(*command, "--x-points", criteria->XPointsFilter, "Points across");
    AddDecimalOption(*command, "--y-points", criteria->YPointsFilter, "Points down");
    command->callback([criteria, &context] {
        TLineSink lines;
        katalog::SearchTypes(context.Catalogue, *criteria, lines);
    });
}

}  // namespace ktl
