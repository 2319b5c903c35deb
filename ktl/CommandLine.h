// The shape of every ktl command: its name and help, its options and
// arguments, and the work it runs once they are read. The commands are
// made through it alone, so that the one file behind it is the only one
// of ktl's that needs the command-line parser's header, which costs
// every file that includes it seconds to compile.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Commands.h"

namespace CLI {
class Option;
}

namespace ktl {

// An option or an argument of a command, as it was added.
class TOption {
public:
    explicit TOption(CLI::Option* option) : option_(option) {}

    TOption& Required();
    // So many values at least and at most (-1: any number).
    TOption& Expected(int least, int most);
    TOption& Needs(const TOption& other);
    TOption& Excludes(const std::string& other);
    TOption& TypeName(const std::string& name);
    // The value it holds before parsing, in the help.
    TOption& ShowDefault();
    // One of these values; with ignoringCase in any letter case, taken as
    // written here. shown is the help's text for them, where not the
    // values themselves.
    TOption& OneOf(const std::vector<std::string>& values, bool ignoringCase = false,
                   const std::string& shown = {});
    // The value as transform makes it of what was given.
    TOption& Transform(std::function<std::string(std::string)> transform);

private:
    CLI::Option* option_;
};

class TCommand {
public:
    TCommand(CLI::App& app, const std::string& name, const std::string& description);

    // Names as "-q,--quiet", an option; as "NAME", an argument.
    TOption Flag(const std::string& names, bool& value, const std::string& description);
    TOption Text(const std::string& names, std::string& value, const std::string& description);
    TOption Texts(const std::string& names, std::vector<std::string>& values,
                  const std::string& description);
    // The value given to take as it is read.
    TOption Taking(const std::string& names, std::function<void(const std::string&)> take,
                   const std::string& description);
    // A whole number in decimal digits alone: "010" is ten, and "0x50",
    // "1e3" or "1,000" are refused.
    TOption Integer(const std::string& names, std::int32_t& value, const std::string& description);
    // -f/--file, the catalogue the command reads: a catalogue, or for
    // check a CSV as well; "-" reads standard input.
    TOption File(TCommandContext& context, TFileUse use = TFileUse::Catalogue);
    // Text after the options in the command's help.
    void Footer(const std::string& text);
    // The command's work, once every option is read.
    void Runs(std::function<void()> work);

    // A wrong use of an option, as the parser says its own: named, with
    // the reason and a pointer to the help.
    [[noreturn]] static void Refuse(const std::string& option, const std::string& why);

private:
    CLI::App* command_;
};

}  // namespace ktl
