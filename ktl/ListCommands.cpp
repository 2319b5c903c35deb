// list and search: names, one per line, in file order.
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
    void Lines(const std::string& lines) {
        buffer_ += lines;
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

// Every name, its line made on the reading thread that decoded it.
class TLineBlocks : public katalog::TNameBlocks {
public:
    explicit TLineBlocks(TLineWriter& writer) : writer_(writer) {}
    void MakeSlots(std::size_t count) override { slots_.resize(count); }
    void Add(std::size_t slot, std::string_view name) override {
        std::string& lines = slots_[slot].Lines;
        lines += name;
        lines += '\n';
    }
    void Take(std::size_t slot) override {
        writer_.Lines(slots_[slot].Lines);
        slots_[slot].Lines.clear();
    }

private:
    struct alignas(64) TSlot {  // a cache line each: the readers do not contend
        std::string Lines;
    };
    TLineWriter& writer_;
    std::vector<TSlot> slots_;
};

}  // namespace

void AddListCommand(CLI::App& app, CommandContext&) {
    CLI::App* command = app.add_subcommand("list", "Print every type name, in file order");
    AddFileOption(*command);
    command->callback([] {
        TLineWriter writer;
        TLineBlocks lines(writer);
        katalog::LoadAllTypes(lines);
    });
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
        // Names printed as they come, and flushed even when the scan fails,
        // so that the names before a failure are shown.
        TLineWriter writer;
        katalog::SearchTypes(*criteria, [&writer](const std::string& name) { writer.Line(name); });
    });
}

}  // namespace ktl
