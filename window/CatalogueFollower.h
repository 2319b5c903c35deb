// Follows a catalogue's file, so that the window shows a catalogue made
// again by its maker.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <functional>

#include "Catalogue.h"

namespace katalog::window {

class TCatalogueFollower : public QObject {
public:
    explicit TCatalogueFollower(QObject* parent = nullptr);

    // From now on, in place of any catalogue followed before, changed() is
    // called within a second of each change of the catalogue's file:
    // written in place, or another file renamed into its place; not where
    // it is gone, nor for other files of its folder. Changes coming faster
    // still show, each catalogue shown at most a second old.
    void Follow(const TCatalogue& catalogue, std::function<void()> changed);
    // Tells of the catalogue after the wait even where it seems the same:
    // for a listing that met it changing.
    void LookAgain();

private:
    void Check();

    // Changes come in bursts (a file written, then renamed into place).
    static constexpr int Delay = 300;  // milliseconds

    TCatalogue catalogue_;
    std::function<void()> changed_;
    QFileSystemWatcher watcher_;
    QTimer timer_;
    TCatalogueState followed_;
};

}  // namespace katalog::window
