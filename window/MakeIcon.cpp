// Writes the application icon, drawn in resources/ApplicationIcon.xpm, to the
// files named by the arguments, in the format their endings name (.ico for
// the Windows resources, .png for the desktop entry).
#include <QGuiApplication>
#include <QImageWriter>
#include <cstdio>

#include "Resources.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc < 2) {
        std::fputs("usage: katalog_make_icon OUT.ico|OUT.png ...\n", stderr);
        return 2;
    }
    const QImage icon = katalog::window::ApplicationIconImage();
    for (int index = 1; index < argc; ++index) {
        QImageWriter writer(QString::fromLocal8Bit(argv[index]));
        if (!writer.write(icon)) {
            std::fprintf(stderr, "katalog_make_icon: %s: %s\n", argv[index],
                         qPrintable(writer.errorString()));
            return 1;
        }
    }
    return 0;
}
