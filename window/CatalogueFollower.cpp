#include "CatalogueFollower.h"

#include <QString>
#include <filesystem>
#include <utility>

namespace katalog::window {
namespace {

QString AbsoluteName(const std::filesystem::path& path) {
    return QString::fromStdString(Utf8Name(std::filesystem::absolute(path)));
}

}  // namespace

TCatalogueFollower::TCatalogueFollower(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    timer_.setInterval(Delay);
    // The first change of a burst starts the wait; later ones leave it, so
    // that changes coming faster than it still show, a wait apart.
    const auto start = [this] {
        if (changed_ && !timer_.isActive()) {
            timer_.start();
        }
    };
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, start);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, start);
    connect(&timer_, &QTimer::timeout, this, [this] { Check(); });
}

void TCatalogueFollower::Follow(const TCatalogue& catalogue, std::function<void()> changed) {
    // Another catalogue: the one followed before is let go.
    for (const QStringList& paths : {watcher_.files(), watcher_.directories()}) {
        if (!paths.isEmpty()) {
            watcher_.removePaths(paths);
        }
    }
    timer_.stop();
    catalogue_ = catalogue;
    changed_ = std::move(changed);
    const std::filesystem::path path = PathOf(catalogue_.FileName);
    watcher_.addPath(AbsoluteName(path));
    watcher_.addPath(AbsoluteName(std::filesystem::absolute(path).parent_path()));
    followed_ = StateOf(catalogue_);
}

void TCatalogueFollower::LookAgain() {
    if (!changed_) {
        return;  // not following
    }
    followed_ = {};
    if (!timer_.isActive()) {
        timer_.start();
    }
}

void TCatalogueFollower::Check() {
    const QString file = AbsoluteName(PathOf(catalogue_.FileName));
    // A file replaced by a rename is a new file, watched afresh.
    if (FileExists(catalogue_.FileName) && !watcher_.files().contains(file)) {
        watcher_.addPath(file);
    }
    const TCatalogueState now = StateOf(catalogue_);
    if (!now.Exists || now == followed_) {
        return;  // gone, or a change to another file of the folder
    }
    followed_ = now;
    changed_();
}

}  // namespace katalog::window
