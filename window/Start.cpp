#include "Start.h"

#include <CLI/CLI.hpp>
#include <QApplication>
#include <QDir>
#include <QThreadPool>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "Places.h"
#include "Platform.h"
#include "SelectPanelModelForm.h"
#include "Translations.h"

#ifndef KATALOG_VERSION
#define KATALOG_VERSION "0"
#endif

namespace katalog::window {
namespace {

// Without a display Qt would abort; say so in one line instead.
bool DisplayAvailable(const std::vector<std::string>& arguments) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const bool platformGiven =
        std::find_if(arguments.begin(), arguments.end(), [](const std::string& argument) {
            return argument == "-platform" || argument == "--platform";
        }) != arguments.end();
    return platformGiven || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    (void)arguments;
    return true;
#endif
}

struct TOptions {
    CLI::App Parser{
        "katalog: the catalogue of LED information panels, in a window.\n"
        "Qt's own options (-style, -platform, -reverse, ...) are taken too.",
        "katalog"};
    std::string Path;
    bool LastUsed = false;
    bool Table = false;

    TOptions() {
        Parser.set_version_flag("--version", "katalog " KATALOG_VERSION);
        Parser.add_option("PATH", Path,
                          "A catalogue file, or a folder holding Types.ktl (default: the "
                          "current directory)");
        Parser.add_flag("--last-used", LastUsed,
                        "Without PATH: the catalogue opened last, else the sample installed "
                        "with the program (as the desktop's menu starts it)");
        Parser.add_flag("--table", Table, "Open the table of types beside the window");
    }
};

// Parses the arguments; an exit status where the program ends here (help,
// version, a usage error), after saying why.
std::optional<int> Parse(TOptions& options, const std::vector<std::string>& arguments) {
    // Without the program's name, and last first, as CLI11 takes them.
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    if (!reversed.empty()) {
        reversed.pop_back();
    }
    try {
        options.Parser.parse(reversed);
    } catch (const CLI::ParseError& error) {
        return options.Parser.exit(error) == 0 ? 0 : 2;
    }
    return std::nullopt;
}

}  // namespace

namespace {

// The catalogue the command line names, or the last, as the window's start
// looks for it; the program runs in its folder.
void OpenCatalogueOf(TOptions& options, TSelectPanelModelForm& form) {
#ifdef Q_OS_WIN
    // Started from its own folder, as Explorer and the Start menu start
    // it: as the desktop's menu starts it elsewhere.
    if (options.Path.empty() && QDir::current() == QDir(QCoreApplication::applicationDirPath())) {
        options.LastUsed = true;
    }
#endif
    if (options.Path.empty() && options.LastUsed) {
        if (const std::optional<QString> file = LastOrSampleCatalogue()) {
            options.Path = file->toStdString();
        }
    }
    if (options.Path.empty()) {
        return;
    }
    const TCatalogueLocation location = LocateCatalogue(options.Path);
    std::error_code error;
    if (!location.Folder.empty()) {
        std::filesystem::current_path(location.Folder, error);
    }
    form.Catalogue.FileName = error ? location.Unentered : location.Name;
}

}  // namespace

TCatalogueLocation LocateCatalogue(const std::string& given) {
    namespace fs = std::filesystem;
    const fs::path path = PathOf(given);
    std::error_code error;
    if (fs::is_directory(path, error)) {
        return {path, "Types.ktl", given + "/Types.ktl"};
    }
    const fs::path folder = path.parent_path();
    if (path.has_filename() && (folder.empty() || fs::is_directory(folder, error))) {
        return {folder, Utf8Name(path.filename()), given};
    }
    return {{}, given, given};
}

int RunKatalog(int argc, char** argv, const std::function<void(QWidget&)>& beforeShow) {
    platform::FitMemoryToItsCap();
    // The arguments as UTF-8, before Qt takes its own out of argv.
    const std::vector<std::string> arguments = platform::CommandLineArguments(argc, argv);
    const std::vector<char*> given(argv, argv + argc);
    // Help and version need no display: asked for, they are answered
    // before Qt starts, Qt's own options left to it. Otherwise the command
    // line is read once Qt has taken its options.
    const bool helpOrVersion =
        std::any_of(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end(),
                    [](const std::string& argument) {
                        return argument == "-h" || argument == "--help" || argument == "--version";
                    });
    if (helpOrVersion) {
        TOptions early;
        early.Parser.allow_extras();
        if (const std::optional<int> status = Parse(early, arguments)) {
            return *status;
        }
    }
    if (!DisplayAvailable(arguments)) {
        std::fputs("katalog: no display to show the window on (DISPLAY is not set)\n", stderr);
        return 1;
    }
    try {
        QApplication application(argc, argv);
        QApplication::setApplicationName(ApplicationTitle);
        const TTranslations translations;
        // Qt's painting splits a large fill over threads of its global
        // pool, one a core, and waits for them: over a window this size,
        // starting and waking them costs more than the fill, a few
        // milliseconds before the first frame. One thread does it.
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        // What Qt left of argv, each as it came on the command line.
        std::vector<std::string> remaining;
        for (int index = 0; index < argc; ++index) {
            const auto place = std::find(given.begin(), given.end(), argv[index]);
            const auto original = static_cast<std::size_t>(place - given.begin());
            remaining.push_back(original < arguments.size() ? arguments[original] : argv[index]);
        }
        TOptions options;
        if (const std::optional<int> status = Parse(options, remaining)) {
            return *status;
        }
        TSelectPanelModelForm form;
        OpenCatalogueOf(options, form);
        if (beforeShow) {
            beforeShow(form);
        }
        form.show();
        if (form.CatalogueMissing()) {
            return 1;
        }
        if (options.Table) {
            form.ShowTypesTable();
        }
        return QApplication::exec();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "katalog: %s\n", failure.what());
    }
    return 1;
}

}  // namespace katalog::window
