#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace katalog::window {
namespace {

// Qt's Slovak leaves out the standard buttons' texts, which Qt 6 takes from
// this context: the program's own translation holds them.
[[maybe_unused]] constexpr const char* StandardButtons[] = {
    QT_TRANSLATE_NOOP("QPlatformTheme", "OK"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Save"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Save All"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Open"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "&Yes"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Yes to &All"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "&No"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "N&o to All"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Abort"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Retry"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Ignore"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Close"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Cancel"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Discard"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Help"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Apply"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Reset"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Restore Defaults"),
};
// Nor the kinds of entry its file dialog names in the column "Type".
[[maybe_unused]] constexpr const char* EntryKinds[][2] = {
    QT_TRANSLATE_NOOP3("QAbstractFileIconProvider", "Drive", ""),
    QT_TRANSLATE_NOOP3("QAbstractFileIconProvider", "Folder", "All other platforms"),
    QT_TRANSLATE_NOOP3("QAbstractFileIconProvider", "File Folder", "Match Windows Explorer"),
    QT_TRANSLATE_NOOP3("QAbstractFileIconProvider", "Shortcut", "All other platforms"),
    QT_TRANSLATE_NOOP3("QAbstractFileIconProvider", "Unknown", ""),
};

}  // namespace

TTranslations::TTranslations(const QLocale& locale) {
    // The program's translation is built in.
    if (own_.load(locale, QStringLiteral("katalog"), QStringLiteral("_"),
                  QStringLiteral(":/translations")) &&
        own_.language().startsWith(QStringLiteral("sk"))) {
        language_ = QStringLiteral("sk");
        // Qt's own, where the system keeps them (Linux), else beside the
        // program (Windows).
        for (const QString& folder :
             {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
              QCoreApplication::applicationDirPath() + QStringLiteral("/translations")}) {
            if (qt_.load(QStringLiteral("qtbase_sk"), folder)) {
                QCoreApplication::installTranslator(&qt_);
                break;
            }
        }
        QCoreApplication::installTranslator(&own_);
    }
}

TTranslations::~TTranslations() {
    QCoreApplication::removeTranslator(&own_);
    QCoreApplication::removeTranslator(&qt_);
}

}  // namespace katalog::window
