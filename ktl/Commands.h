// The subcommands of ktl. Each Add function registers one subcommand with
// its options; its callback runs when that subcommand is chosen.
#pragma once

#include <cstdint>
#include <string>

#include "Catalogue.h"
#include "Failure.h"

namespace CLI {
class App;
}

namespace ktl {

struct TCommandContext {
    int ExitStatus = ExitSuccess;
    // The catalogue the subcommand reads: -f/--file, else Types.ktl in the
    // current directory.
    katalog::TCatalogue Catalogue{"Types.ktl"};
    // The file a command works on where it is not the catalogue (build's
    // CSV), for the messages of failures that name no file themselves.
    std::string WorkingOn;
};

// What the file of -f may be: a catalogue; or, for check, a CSV as well.
enum class TFileUse { Catalogue, CatalogueOrCsv };

// Every subcommand, each with its options, and the help of ktl named with
// their names.
void AddCommands(CLI::App& app, TCommandContext& context);

void AddListCommand(CLI::App& app, TCommandContext& context);
void AddSearchCommand(CLI::App& app, TCommandContext& context);
void AddShowCommand(CLI::App& app, TCommandContext& context);
void AddDumpCommand(CLI::App& app, TCommandContext& context);
void AddBuildCommand(CLI::App& app, TCommandContext& context);
void AddCheckCommand(CLI::App& app, TCommandContext& context);
void AddFacetsCommand(CLI::App& app, TCommandContext& context);
void AddCompareCommand(CLI::App& app, TCommandContext& context);
void AddHtmlCommand(CLI::App& app, TCommandContext& context);
void AddPreviewCommand(CLI::App& app, TCommandContext& context);

}  // namespace ktl
