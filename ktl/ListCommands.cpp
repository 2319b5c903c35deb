// list and search: names, one per line, in file order.
#include <iostream>
#include <memory>

#include "Commands.h"
#include "Queries.h"

namespace ktl {
namespace {

// Lines gathered into large writes: a catalogue lists a million names.
class TLineWriter {
public:
    ~TLineWriter() { Flush(); }
    void Line(const std::string& text) {
        buffer_ += text;
        buffer_ += '\n';
        if (buffer_.size() >= Capacity) {
            Flush();
        }
    }
    void Flush() {
        std::cout.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
    }

private:
    static constexpr std::size_t Capacity = 1 << 16;
    std::string buffer_;
};

// Names printed as they come, and flushed even when the scan fails, so that
// the names before a failure are shown as before.
template <typename Scan>
void PrintNames(Scan scan) {
    TLineWriter writer;
    scan([&writer](const std::string& name) { writer.Line(name); });
}

}  // namespace

void AddListCommand(CLI::App& app, CommandContext&) {
    CLI::App* command = app.add_subcommand("list", "Print every type name, in file order");
    AddFileOption(*command);
    command->callback(
        [] { PrintNames([](const katalog::NameSink& sink) { katalog::LoadAllTypes(sink); }); });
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
    command->callback([criteria] {
        PrintNames(
            [&criteria](const katalog::NameSink& sink) { katalog::SearchTypes(*criteria, sink); });
    });
}

}  // namespace ktl
