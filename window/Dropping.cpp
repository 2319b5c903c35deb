/*
 * Takes a drag to a catalogue's file name in steps: DroppedFile picks the single local path,
 * DroppedCatalogue turns it into a file name, and CatalogueRefusal gives the reason not to open
 * it. The window shows that reason and keeps its present catalogue, or opens the file when there
 * is none.
 */
#include "Dropping.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "Catalogue.h"

namespace katalog::window {

std::optional<QString> DroppedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1 ||
        !data->urls().front().isLocalFile()) {
        return std::nullopt;
    }
    return data->urls().front().toLocalFile();
}

QString DroppedCatalogue(const QString& dropped) {
    const QFileInfo info(dropped);
    // A folder "/data/k" gives "/data/k/Types.ktl". The path is made absolute because opening a
    // catalogue may change the current folder.
    const QString file =
        info.isDir() ? QFileInfo(info.absoluteFilePath() + QStringLiteral("/Types.ktl")).filePath()
                     : info.absoluteFilePath();
    return QString::fromStdString(ResolveCatalogueName(file.toStdString()));
}

std::optional<QString> CatalogueRefusal(const QString& file) {
    const std::string name = file.toStdString();
    // Asked first, so a missing file is reported as missing and not judged by its content or name.
    if (!FileExists(name)) {
        return QStringLiteral("Subor ") + file + QStringLiteral(" sa nenachadza.");
    }
    if (LooksLikeText(TCatalogue{name})) {
        return QString::fromStdString(NotACatalogueText(name));
    }
    // A picture or a document has no record that tells it from a catalogue:
    // a catalogue is known by its name.
    if (!file.endsWith(QStringLiteral(".ktl"), Qt::CaseInsensitive)) {
        // Upper or lower case does not matter: "TYPES.KTL" passes.
        return QCoreApplication::translate("Dropping",
                                           "%1 is not a catalogue: a catalogue's name ends in .ktl")
            .arg(file);
    }
    return std::nullopt;
}

}  // namespace katalog::window
