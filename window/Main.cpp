// katalog: the catalogue window, over Types.ktl in the current directory.
#include <QApplication>
#include <cstdio>
#include <exception>

#include "SelectPanelModelForm.h"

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
    if (!DisplayAvailable()) {
        std::fputs("katalog: no display to show the window on (DISPLAY is not set)\n", stderr);
        return 1;
    }
    try {
        QApplication application(argc, argv);
        QApplication::setApplicationName(katalog::window::ApplicationTitle);
        katalog::window::TSelectPanelModelForm form;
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
