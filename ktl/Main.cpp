// ktl: the catalogue's command-line face, for the people who make and check
// catalogues and for scripts.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <exception>
#include <iostream>
#include <new>

#include "Catalogue.h"
#include "Commands.h"
#include "Console.h"
#include "Escapes.h"
#include "Platform.h"

#ifndef KATALOG_VERSION
#define KATALOG_VERSION "0"
#endif

namespace ktl {

void AddFileOption(CLI::App& command, TCommandContext& context, TFileUse use) {
    command
        .add_option_function<std::string>(
            "-f,--file",
            [&context](const std::string& file) {
                context.Catalogue = file == "-" ? katalog::TCatalogue{"standard input", true}
                                                : katalog::TCatalogue{file};
            },
            "Catalogue file (default: Types.ktl in the current directory; - reads standard "
            "input)")
        ->type_name("PATH");
    // A CSV given where a catalogue belongs would read as junk records.
    if (use == TFileUse::CatalogueOrCsv) {
        return;
    }
    command.parse_complete_callback([&context] {
        if (katalog::LooksLikeText(context.Catalogue)) {
            throw TCommandFailure(katalog::NotACatalogueText(Escaped(context.Catalogue.FileName)));
        }
    });
}

void AddIntegerOption(CLI::App& command, const std::string& name, std::int32_t& value,
                      const std::string& description) {
    command
        .add_option_function<std::string>(
            name,
            [name, &value](const std::string& text) {
                std::int32_t parsed = 0;
                const auto [end, result] =
                    std::from_chars(text.data(), text.data() + text.size(), parsed);
                if (result == std::errc::result_out_of_range) {
                    throw CLI::ValidationError(
                        name, "'" + Escaped(text) + "' is outside the 32-bit signed range");
                }
                if (result != std::errc{} || end != text.data() + text.size()) {
                    throw CLI::ValidationError(
                        name, "'" + Escaped(text) + "' is not a whole number in decimal digits");
                }
                value = parsed;
            },
            description)
        ->type_name("N");
}

}  // namespace ktl

namespace {

// How many letters must change to make one word the other.
std::size_t EditDistance(const std::string& left, const std::string& right) {
    std::vector<std::size_t> row(right.size() + 1);
    for (std::size_t column = 0; column <= right.size(); ++column) {
        row[column] = column;
    }
    for (std::size_t line = 1; line <= left.size(); ++line) {
        std::size_t diagonal = row[0];
        row[0] = line;
        for (std::size_t column = 1; column <= right.size(); ++column) {
            const std::size_t above = row[column];
            row[column] = std::min({above + 1, row[column - 1] + 1,
                                    diagonal + (left[line - 1] == right[column - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[right.size()];
}

constexpr const char* SeeHelp = "see 'ktl --help'";

// A parser error as every ktl error reads.
std::string FailureMessage(const CLI::App*, const CLI::Error& error) {
    return "ktl: " + ktl::Escaped(error.what()) + "; " + SeeHelp + "\n";
}

// The status to end with once standard output has taken all it was given:
// a failure where it has not.
int WrittenOut(int status) {
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "ktl: cannot write to standard output\n";
        return ktl::ExitFailure;
    }
    return status;
}

int Run(const std::vector<std::string>& arguments) {
    CLI::App app{
        "ktl: list, search, show, dump, build, check, count and publish panel type catalogues.",
        "ktl"};
    // A "/" at the start of an argument is a path, on Windows too. Set
    // before the subcommands, which take it over.
    app.allow_windows_style_options(false);
    app.set_version_flag("-V,--version", "ktl " KATALOG_VERSION);
    app.require_subcommand(0, 1);
    app.fallthrough(false);
    app.failure_message(FailureMessage);

    ktl::TCommandContext context;
    ktl::AddListCommand(app, context);
    ktl::AddSearchCommand(app, context);
    ktl::AddShowCommand(app, context);
    ktl::AddCompareCommand(app, context);
    ktl::AddDumpCommand(app, context);
    ktl::AddBuildCommand(app, context);
    ktl::AddCheckCommand(app, context);
    ktl::AddFacetsCommand(app, context);
    ktl::AddHtmlCommand(app, context);
    CLI::App* help = app.add_subcommand("help", "Print the help of ktl, or of one command");
    std::string topic;
    help->add_option("COMMAND", topic, "The command to print the help of");

    std::vector<std::string> names;
    for (const CLI::App* command : app.get_subcommands({})) {
        names.push_back(command->get_name());
    }
    // The command, where the first argument names none: said before the
    // parser would, with the nearest name.
    const std::string first = arguments.size() > 1 ? arguments[1] : std::string();
    if (first.empty() || first[0] != '-') {
        if (first.empty()) {
            std::string list;
            for (const std::string& name : names) {
                list += (list.empty() ? "" : ", ") + name;
            }
            std::cerr << "ktl: a command is needed: " << list << "; " << SeeHelp << '\n';
            return ktl::ExitFailure;
        }
        if (std::find(names.begin(), names.end(), first) == names.end()) {
            const auto nearest = std::min_element(
                names.begin(), names.end(), [&first](const std::string& a, const std::string& b) {
                    return EditDistance(first, a) < EditDistance(first, b);
                });
            std::cerr << "ktl: '" << ktl::Escaped(first) << "' is not a ktl command";
            if (EditDistance(first, *nearest) <= 2) {
                std::cerr << "; did you mean '" << *nearest << "'?\n";
            } else {
                std::cerr << "; " << SeeHelp << '\n';
            }
            return ktl::ExitFailure;
        }
    }

    try {
        std::vector<const char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(argument.c_str());
        }
        app.parse(static_cast<int>(argv.size()), argv.data());
        if (help->parsed()) {
            // As --help has it.
            if (topic.empty() || topic == "help") {
                return Run({arguments[0], "--help"});
            }
            if (topic != "help" && std::find(names.begin(), names.end(), topic) != names.end()) {
                return Run({arguments[0], topic, "--help"});
            } else {
                std::cerr << "ktl: '" << ktl::Escaped(topic) << "' is not a ktl command; "
                          << SeeHelp << '\n';
                return ktl::ExitFailure;
            }
            return ktl::ExitSuccess;
        }
        if (app.get_subcommands().empty()) {
            std::cerr << "ktl: a command is needed; " << SeeHelp << '\n';
            return ktl::ExitFailure;
        }
    } catch (const CLI::ParseError& error) {
        // Help and the version go to standard output, which must take them.
        const int status = app.exit(error);
        return WrittenOut(status == 0 ? ktl::ExitSuccess : ktl::ExitFailure);
    } catch (const katalog::TCatalogueError& error) {
        std::cout.flush();
        std::cerr << "ktl: " << ktl::Escaped(error.what()) << '\n';
        return ktl::ExitFailure;
    } catch (const ktl::TCommandFailure& error) {
        std::cout.flush();
        std::cerr << "ktl: " << ktl::Escaped(error.what()) << '\n';
        return ktl::ExitFailure;
    } catch (const std::bad_alloc&) {
        std::cout.flush();
        std::cerr << "ktl: "
                  << ktl::Escaped(context.WorkingOn.empty() ? context.Catalogue.FileName
                                                            : context.WorkingOn)
                  << ": not enough memory\n";
        return ktl::ExitFailure;
    }
    return WrittenOut(context.ExitStatus);
}

}  // namespace

int main(int argc, char** argv) {
    katalog::platform::FitMemoryToItsCap();
    ktl::PrepareStandardStreams();
    std::ios::sync_with_stdio(false);
    try {
        return Run(katalog::platform::CommandLineArguments(argc, argv));
    } catch (const std::exception& error) {
        std::cerr << "ktl: " << ktl::Escaped(error.what()) << '\n';
    } catch (...) {
        std::cerr << "ktl: unexpected failure\n";
    }
    return ktl::ExitFailure;
}
