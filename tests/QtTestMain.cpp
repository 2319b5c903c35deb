// GoogleTest over a Qt application on the offscreen platform: no display needed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Settings the tests write go to a folder of their own, not the user's.
    QStandardPaths::setTestModeEnabled(true);
    // Typed searches start afresh after this long; short keeps the tests quick.
    QApplication::setKeyboardInputInterval(100);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
