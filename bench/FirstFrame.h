// For the start-up benchmark: ends the program once a window has painted
// its first frame, so that a whole process, launch to window shown, can be
// timed from outside. Where the environment names a file descriptor in
// KATALOG_FIRST_FRAME_FD, one byte is written to it at that moment too, so
// that the frame can be timed apart from the program's ending.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace katalog::window {

class TQuitAtFirstFrame : public QObject {
public:
    explicit TQuitAtFirstFrame(QWidget* window) : QObject(window) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !quitting_) {
            quitting_ = true;
            // After the paint has finished and reached the screen.
            QTimer::singleShot(0, QCoreApplication::instance(), [] {
                TellFirstFrame();
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static void TellFirstFrame() {
#ifndef _WIN32
        bool given = false;
        const int descriptor = qEnvironmentVariableIntValue("KATALOG_FIRST_FRAME_FD", &given);
        if (given && descriptor > 2) {
            const char frame = 'F';
            (void)!write(descriptor, &frame, 1);
            close(descriptor);
        }
#endif
    }

    bool quitting_ = false;
};

}  // namespace katalog::window
