// Writes a picture of the window, as shown over the catalogue in the current
// directory, to the PNG file named by the only argument. For the docs.
#include <QApplication>
#include <QPixmap>
#include <cstdio>

#include "SelectPanelModelForm.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: katalog_screenshot OUT.png (run where Types.ktl is)\n", stderr);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    katalog::window::TSelectPanelModelForm form;
    form.show();
    if (form.CatalogueMissing()) {
        return 1;
    }
    QApplication::processEvents();
    if (!form.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "katalog_screenshot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
