// Writes a picture of the window, as shown over the catalogue in the current
// directory, to the PNG file named by the first argument; and with a second,
// one of the table of types there, narrowed to panels no wider than 1200 mm
// and sorted by width. For the docs.
#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QTableView>
#include <cstdio>

#include "SelectPanelModelForm.h"
#include "TypesTableWindow.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fputs("usage: katalog_screenshot OUT.png [TABLE.png] (run where Types.ktl is)\n",
                   stderr);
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
    if (argc == 3) {
        form.ShowTypesTable();
        katalog::window::TTypesTableWindow* table = form.TypesTable();
        for (QLineEdit* edit : table->findChildren<QLineEdit*>()) {
            if (edit->accessibleName() == "Width to") {
                edit->setText("1200");
            }
        }
        table->Table()->sortByColumn(2, Qt::AscendingOrder);
        table->resize(1440, 620);
        QApplication::processEvents();
        if (!table->grab().save(QString::fromLocal8Bit(argv[2]), "PNG")) {
            std::fprintf(stderr, "katalog_screenshot: cannot write %s\n", argv[2]);
            return 1;
        }
    }
    return 0;
}
