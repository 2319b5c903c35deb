// ktl: the catalogue's command-line face, for the people who make and check
// catalogues and for scripts.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <exception>
#include <iostream>
#include <new>
#include <optional>

#include "Catalogue.h"
#include "Commands.h"
#include "Console.h"
#include "Escapes.h"
#include "Platform.h"

#ifndef KATALOG_VERSION
#define KATALOG_VERSION "0"
#endif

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

// The commands' names, where the first argument names none: said before
// the parser would, with the nearest name; none where it names one, or is
// an option.
std::optional<int> NoCommand(const std::string& first, const std::vector<std::string>& names) {
    if (!first.empty() && first[0] == '-') {
        return std::nullopt;
    }
    if (first.empty()) {
        std::string list;
        for (const std::string& name : names) {
            list += (list.empty() ? "" : ", ") + name;
        }
        std::cerr << "ktl: a command is needed: " << list << "; " << SeeHelp << '\n';
        return ktl::ExitFailure;
    }
    if (std::find(names.begin(), names.end(), first) != names.end()) {
        return std::nullopt;
    }
    const auto nearest =
        std::min_element(names.begin(), names.end(), [&first](const auto& a, const auto& b) {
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

// The failures a command ends in, each as ktl says them, after what it
// wrote to standard output.
int Failed(const std::exception_ptr& failure, const ktl::TCommandContext& context) {
    std::cout.flush();
    try {
        std::rethrow_exception(failure);
    } catch (const katalog::TCatalogueError& error) {
        std::cerr << "ktl: " << ktl::Escaped(error.what()) << '\n';
    } catch (const ktl::TCommandFailure& error) {
        std::cerr << "ktl: " << ktl::Escaped(error.what()) << '\n';
    } catch (const std::bad_alloc&) {
        std::cerr << "ktl: "
                  << ktl::Escaped(context.WorkingOn.empty() ? context.Catalogue.FileName
                                                            : context.WorkingOn)
                  << ": not enough memory\n";
    }
    return ktl::ExitFailure;
}

int Run(const std::vector<std::string>& arguments) {
    CLI::App app{"", "ktl"};
    // A "/" at the start of an argument is a path, on Windows too. Set
    // before the subcommands, which take it over.
    app.allow_windows_style_options(false);
    app.set_version_flag("-V,--version", "ktl " KATALOG_VERSION);
    app.require_subcommand(0, 1);
    app.fallthrough(false);
    app.failure_message(FailureMessage);
    ktl::TCommandContext context;
    ktl::AddCommands(app, context);
    CLI::App* help = app.add_subcommand("help", "Print the help of ktl, or of one command");
    std::string topic;
    help->add_option("COMMAND", topic, "The command to print the help of");
    std::vector<std::string> names;
    for (const CLI::App* command : app.get_subcommands({})) {
        names.push_back(command->get_name());
    }
    if (const std::optional<int> status =
            NoCommand(arguments.size() > 1 ? arguments[1] : std::string(), names)) {
        return *status;
    }
    try {
        std::vector<const char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(argument.c_str());
        }
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::ParseError& error) {
        // Help and the version go to standard output, which must take them.
        const int status = app.exit(error);
        return WrittenOut(status == 0 ? ktl::ExitSuccess : ktl::ExitFailure);
    } catch (const std::exception&) {
        return Failed(std::current_exception(), context);
    }
    if (help->parsed()) {
        // As --help has it.
        if (topic.empty() || topic == "help") {
            return Run({arguments[0], "--help"});
        }
        if (std::find(names.begin(), names.end(), topic) != names.end()) {
            return Run({arguments[0], topic, "--help"});
        }
        std::cerr << "ktl: '" << ktl::Escaped(topic) << "' is not a ktl command; " << SeeHelp
                  << '\n';
        return ktl::ExitFailure;
    }
    if (app.get_subcommands().empty()) {
        std::cerr << "ktl: a command is needed; " << SeeHelp << '\n';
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
