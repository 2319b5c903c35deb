/*
 * Finds the catalogue to open and the folders where file dialogs start. The last catalogue's path
 * is kept in the settings, and a stored path counts only while a file is there; otherwise the
 * lookups fall back to the installed sample, and CatalogueFolder in the end to the current
 * directory.
 */
#include "Places.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace katalog::window {
namespace {

const QString LastCatalogueKey = QStringLiteral("catalogue/last");

}  // namespace

// A QSettings cannot be copied; this works because the returned object is made directly in the
// caller's place.
QSettings ProgramSettings() {
    return QSettings(QStringLiteral("Katalog panelov"), QStringLiteral("katalog"));
}

std::optional<QString> LastCatalogue() {
    const QString last = ProgramSettings().value(LastCatalogueKey).toString();
    if (last.isEmpty() || !QFileInfo(last).isFile()) {
        return std::nullopt;
    }
    return last;
}

void RememberCatalogue(const QString& file) {
    // Written only where it changed: most starts show the catalogue of the
    // last, and a write costs more than the read.
    QSettings settings = ProgramSettings();
    // Stored whole, as a relative name would point elsewhere when the program starts in another
    // directory.
    const QString path = QFileInfo(file).absoluteFilePath();
    if (settings.value(LastCatalogueKey).toString() != path) {
        settings.setValue(LastCatalogueKey, path);
    }
}

std::optional<QString> SampleCatalogue() {
    const QDir program(QCoreApplication::applicationDirPath());
#ifdef Q_OS_WIN
    const QString sample = program.filePath(QStringLiteral("Types.ktl"));
#else
    const QString sample = program.filePath(QStringLiteral("../share/katalog/Types.ktl"));
#endif
    if (!QFileInfo(sample).isFile()) {
        return std::nullopt;
    }
    return QFileInfo(sample).absoluteFilePath();
}

std::optional<QString> LastOrSampleCatalogue() {
    if (std::optional<QString> last = LastCatalogue()) {
        return last;
    }
    return SampleCatalogue();
}

QString CatalogueFolder() {
    for (const std::optional<QString>& file : {LastCatalogue(), SampleCatalogue()}) {
        if (file) {
            return QFileInfo(*file).absolutePath();
        }
    }
    return QDir::currentPath();
}

QString FileNameOf(const QString& name) {
    QString file = name;
    // "a:b?" becomes "a_b_", with the length unchanged.
    for (QChar& c : file) {
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c)) {
            c = QLatin1Char('_');
        }
    }
    // A blank name becomes "_"; other names keep their outer spaces.
    return file.trimmed().isEmpty() ? QStringLiteral("_") : file;
}

QString InDocuments(const QString& fileName) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QDir::homePath();
    }
    return QDir(folder).filePath(fileName);
}

}  // namespace katalog::window
