// ktl: the catalogue's command-line face, for the people who make and check
// catalogues and for scripts.
#include <charconv>
#include <cstdio>
#include <exception>
#include <iostream>

#include "Catalogue.h"
#include "Commands.h"
#include "Console.h"
#include "Platform.h"
#include "Visible.h"

#ifndef KATALOG_VERSION
#define KATALOG_VERSION "0"
#endif

namespace ktl {

void AddFileOption(CLI::App& command, CommandContext& context) {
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
}

void AddDecimalOption(CLI::App& command, const std::string& name, std::int32_t& value,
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
                        name, "'" + Visible(text) + "' is outside the 32-bit signed range");
                }
                if (result != std::errc{} || end != text.data() + text.size()) {
                    throw CLI::ValidationError(
                        name, "'" + Visible(text) + "' is not a whole number in decimal digits");
                }
                value = parsed;
            },
            description)
        ->type_name("N");
}

}  // namespace ktl

namespace {

int Run(const std::vector<std::string>& arguments) {
    CLI::App app{"ktl: list, search, show, dump, build, check and count panel type catalogues.",
                 "ktl"};
    // A "/" at the start of an argument is a path, on Windows too. Set
    // before the subcommands, which take it over.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", "ktl " KATALOG_VERSION);
    app.require_subcommand(1);
    app.fallthrough(false);

    ktl::CommandContext context;
    ktl::AddListCommand(app, context);
    ktl::AddSearchCommand(app, context);
    ktl::AddShowCommand(app, context);
    ktl::AddDumpCommand(app, context);
    ktl::AddBuildCommand(app, context);
    ktl::AddCheckCommand(app, context);
    ktl::AddFacetsCommand(app, context);

    try {
        std::vector<const char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(argument.c_str());
        }
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::ParseError& error) {
        const int status = app.exit(error);
        return status == 0 ? ktl::ExitSuccess : ktl::ExitFailure;
    } catch (const katalog::CatalogError& error) {
        std::cout.flush();
        std::cerr << "ktl: " << ktl::Visible(error.what()) << '\n';
        return ktl::ExitFailure;
    } catch (const ktl::CommandFailure& error) {
        std::cout.flush();
        std::cerr << "ktl: " << ktl::Visible(error.what()) << '\n';
        return ktl::ExitFailure;
    }
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "ktl: cannot write to standard output\n";
        return ktl::ExitFailure;
    }
    return context.ExitStatus;
}

}  // namespace

int main(int argc, char** argv) {
    ktl::PrepareStandardStreams();
    std::ios::sync_with_stdio(false);
    try {
        return Run(katalog::platform::CommandLineArguments(argc, argv));
    } catch (const std::exception& error) {
        std::cerr << "ktl: " << ktl::Visible(error.what()) << '\n';
    } catch (...) {
        std::cerr << "ktl: unexpected failure\n";
    }
    return ktl::ExitFailure;
}
