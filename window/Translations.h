// The language of the texts added beside the window's own fixed ones:
// Slovak where the system's language is Slovak, English otherwise. Qt's
// own dialogs and buttons follow it, so that no dialog speaks a third
// language around them.
#pragma once

#include <QLocale>
#include <QTranslator>

namespace katalog::window {

class TTranslations {
public:
    // Installed for the application until destroyed.
    explicit TTranslations(const QLocale& locale = QLocale());
    ~TTranslations();
    TTranslations(const TTranslations&) = delete;
    TTranslations& operator=(const TTranslations&) = delete;

    // The language of the program's own texts: "sk" or "en".
    QString Language() const { return language_; }

private:
    QTranslator own_;
    QTranslator qt_;
    QString language_ = QStringLiteral("en");
};

}  // namespace katalog::window
