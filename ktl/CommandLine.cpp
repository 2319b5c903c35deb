/*
 * Wraps the CLI11 parser so that commands can be declared in chained calls. A TCommand adds one
 * subcommand to the app; its methods add options to it and hand back a TOption, whose setters
 * change the parser's own option and return *this. Values are bound by reference and written
 * during the parse, so the variables must outlive it. The work given to Runs follows once the
 * options are read, and a refused value leaves the parser as an exception.
 */
#include "CommandLine.h"

#include <CLI/CLI.hpp>
#include <charconv>

#include "Catalogue.h"
#include "Escapes.h"

namespace ktl {

TOption& TOption::Required() {
    option_->required();
    return *this;
}

TOption& TOption::Expected(int least, int most) {
    option_->expected(least, most);
    return *this;
}

TOption& TOption::Needs(const TOption& other) {
    option_->needs(other.option_);
    return *this;
}

// The other option is looked up by name at once, so it must have been added to the same command
// before this call.
TOption& TOption::Excludes(const std::string& other) {
    option_->excludes(other);
    return *this;
}

TOption& TOption::TypeName(const std::string& name) {
    option_->type_name(name);
    return *this;
}

// Captures the bound variable's value at the moment of the call, so the default must be assigned
// before it.
TOption& TOption::ShowDefault() {
    option_->capture_default_str();
    return *this;
}

TOption& TOption::OneOf(const std::vector<std::string>& values, bool ignoringCase,
                        const std::string& shown) {
    CLI::IsMember member =
        ignoringCase ? CLI::IsMember(values, CLI::ignore_case) : CLI::IsMember(values);
    if (!shown.empty()) {
        member.description(shown);
    }
    // A transform replaces what was typed with the spelling in values, so that later code can
    // compare exactly; a check only accepts or rejects, which is enough where the match is exact.
    if (ignoringCase) {
        option_->transform(member);
    } else {
        option_->check(member);
    }
    return *this;
}

TOption& TOption::Transform(std::function<std::string(std::string)> transform) {
    option_->transform(std::move(transform), "", "");
    return *this;
}

TCommand::TCommand(CLI::App& app, const std::string& name, const std::string& description)
    : command_(app.add_subcommand(name, description)) {}

void TCommand::Footer(const std::string& text) { command_->footer(text); }

TOption TCommand::Flag(const std::string& names, bool& value, const std::string& description) {
    return TOption(command_->add_flag(names, value, description));
}

TOption TCommand::Text(const std::string& names, std::string& value,
                       const std::string& description) {
    return TOption(command_->add_option(names, value, description));
}

TOption TCommand::Texts(const std::string& names, std::vector<std::string>& values,
                        const std::string& description) {
    return TOption(command_->add_option(names, values, description));
}

TOption TCommand::Taking(const std::string& names, std::function<void(const std::string&)> take,
                         const std::string& description) {
    return TOption(command_->add_option_function<std::string>(names, std::move(take), description));
}

// Read as text through Taking rather than by the parser's own number conversion, which accepts
// more notations. value keeps its old content if the text is refused.
TOption TCommand::Integer(const std::string& names, std::int32_t& value,
                          const std::string& description) {
    return Taking(
               names,
               [names, &value](const std::string& text) {
                   std::int32_t parsed = 0;
                   // from_chars stops at the first character that is no digit, so end must reach
                   // the end of the text: "12x" stops after the 2 and is refused below. "-5"
                   // passes, while "+5" and an empty text do not.
                   const auto [end, result] =
                       std::from_chars(text.data(), text.data() + text.size(), parsed);
                   // Tested first, since 2147483648 would otherwise be reported by the next test
                   // as no whole number.
                   if (result == std::errc::result_out_of_range) {
                       Refuse(names, "'" + Escaped(text) + "' is outside the 32-bit signed range");
                   }
                   if (result != std::errc{} || end != text.data() + text.size()) {
                       Refuse(names,
                              "'" + Escaped(text) + "' is not a whole number in decimal digits");
                   }
                   value = parsed;
               },
               description)
        .TypeName("N");
}

TOption TCommand::File(TCommandContext& context, TFileUse use) {
    TOption file = Taking(
        "-f,--file",
        [&context](const std::string& name) {
            context.Catalogue = name == "-" ? katalog::TCatalogue{"standard input", true}
                                            : katalog::TCatalogue{name};
        },
        "Catalogue file (default: Types.ktl in the current directory; - reads standard input)");
    file.TypeName("PATH");
    // A CSV given where a catalogue belongs would read as junk records.
    if (use == TFileUse::Catalogue) {
        // Runs after the command's options are read and before its work, and also where -f was not
        // given, so the default catalogue is checked too.
        command_->parse_complete_callback([&context] {
            if (katalog::LooksLikeText(context.Catalogue)) {
                throw TCommandFailure(
                    katalog::NotACatalogueText(Escaped(context.Catalogue.FileName)));
            }
        });
    }
    return file;
}

void TCommand::Runs(std::function<void()> work) { command_->callback(std::move(work)); }

void TCommand::Refuse(const std::string& option, const std::string& why) {
    throw CLI::ValidationError(option, why);
}

void AddCommands(CLI::App& app, TCommandContext& context) {
    AddListCommand(app, context);
    AddSearchCommand(app, context);
    AddShowCommand(app, context);
    AddCompareCommand(app, context);
    AddDumpCommand(app, context);
    AddBuildCommand(app, context);
    AddCheckCommand(app, context);
    AddFacetsCommand(app, context);
    AddHtmlCommand(app, context);
    AddPreviewCommand(app, context);
    std::string commands;
    // The empty filter selects every subcommand, where the call without an argument gives only
    // those parsed. It must come after the Add calls, or names would be missing from the help.
    for (const CLI::App* command : app.get_subcommands({})) {
        commands += (commands.empty() ? "" : ", ") + command->get_name();
    }
    app.description(
        "ktl: the catalogue of LED information panels on the command line: " + commands + ".");
}

}  // namespace ktl
