// katalog [PATH]: the catalogue window, over Types.ktl in the current
// directory, in the folder PATH, or over the file PATH.
#include <CLI/CLI.hpp>
#include <QApplication>
#include <cstdio>
#include <exception>
#include <string>

#include "SelectPanelModelForm.h"
#ifdef KATALOG_QUIT_AT_FIRST_FRAME
#include "FirstFrame.h"
#endif

#ifndef KATALOG_VERSION
#define KATALOG_VERSION "0"
#endif

namespace {

// Without a display Qt would abort; say so in one line instead.
bool DisplayAvailable() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App arguments{"katalog: the catalogue of LED information panels, in a window.", "katalog"};
    arguments.set_version_flag("--version", "katalog " KATALOG_VERSION);
    std::string path;
    arguments.add_option("PATH", path,
                         "A catalogue file, or a folder holding Types.ktl (default: the "
                         "current directory)");
    try {
        arguments.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return arguments.exit(error) == 0 ? 0 : 2;
    }
    if (!DisplayAvailable()) {
        std::fputs("katalog: no display to show the window on (DISPLAY is not set)\n", stderr);
        return 1;
    }
    try {
        QApplication application(argc, argv);
        QApplication::setApplicationName(katalog::window::ApplicationTitle);
        katalog::window::TSelectPanelModelForm form;
        if (!path.empty()) {
            form.Catalogue.FileName = katalog::window::EnterCatalogue(path);
        }
#ifdef KATALOG_QUIT_AT_FIRST_FRAME
        katalog::window::TQuitAtFirstFrame quit(&form);
#endif
        form.show();
        if (form.CatalogMissing()) {
            return 1;
        }
        return QApplication::exec();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "katalog: %s\n", failure.what());
    }
    return 1;
}
