// The floor for the window's start-up: a bare Qt window showing one label,
// ending at its first frame as katalog_first_frame does.
#include <QApplication>
#include <QLabel>

#include "FirstFrame.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QLabel label("Katalog panelov");
    katalog::window::TQuitAtFirstFrame quit(&label);
    label.show();
    return QApplication::exec();
}
