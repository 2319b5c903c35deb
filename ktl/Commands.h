// The subcommands of ktl. Each Add function registers one subcommand with
// its options; its callback runs when that subcommand is chosen.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "Catalogue.h"

namespace ktl {

// Exit statuses shared by every subcommand.
inline constexpr int ExitSuccess = 0;
inline constexpr int ExitFindings = 1;  // show: unknown name; check: findings
inline constexpr int ExitFailure = 2;   // bad usage, rejected input, input/output failure

// A failure that ends the subcommand with a message on standard error.
class TCommandFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TCommandContext {
    int ExitStatus = ExitSuccess;
    // The catalogue the subcommand reads: -f/--file, else Types.ktl in the
    // current directory.
    katalog::TCatalogue Catalogue{"Types.ktl"};
    // The file a command works on where it is not the catalogue (build's
    // CSV), for the messages of failures that name no file themselves.
    std::string WorkingOn;
};

// -f/--file for the subcommands that read a catalogue; "-" reads standard input.
// What the file of -f may be: a catalogue; or, for check, a CSV as well.
enum class TFileUse { Catalogue, CatalogueOrCsv };
void AddFileOption(CLI::App& command, TCommandContext& context, TFileUse use = TFileUse::Catalogue);
// An option of a whole number in decimal digits alone: "010" is ten, and
// "0x50", "1e3" or "1,000" are refused.
void AddIntegerOption(CLI::App& command, const std::string& name, std::int32_t& value,
                      const std::string& description);

void AddListCommand(CLI::App& app, TCommandContext& context);
void AddSearchCommand(CLI::App& app, TCommandContext& context);
void AddShowCommand(CLI::App& app, TCommandContext& context);
void AddDumpCommand(CLI::App& app, TCommandContext& context);
void AddBuildCommand(CLI::App& app, TCommandContext& context);
void AddCheckCommand(CLI::App& app, TCommandContext& context);
void AddFacetsCommand(CLI::App& app, TCommandContext& context);
void AddCompareCommand(CLI::App& app, TCommandContext& context);
void AddHtmlCommand(CLI::App& app, TCommandContext& context);

}  // namespace ktl
