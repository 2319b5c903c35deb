// The window's additions in the system's language: Slovak where it is
// Slovak, with Qt's own buttons and dialogs; English otherwise, Qt's too.
// The main window's own texts are the same in every language.
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include "Translations.h"
#include "TypesTableWindow.h"
#include "WindowTestSupport.h"

namespace katalog::testing {
namespace {

using TranslationTest = WindowTest;

// What the table says of its rows, and the texts of its buttons.
struct TTableTexts {
    QString Title;
    // Holds each label that matches, so a second count label would show up as an extra part in the
    // tests' joined text.
    QStringList Shown;
    QStringList Buttons;
};

// Opens the table, or shows it again, before reading it, so a test can call this repeatedly and
// get the texts as they are at that moment.
TTableTexts TableTexts(window::TSelectPanelModelForm& form) {
    TTableTexts texts;
    form.ShowTypesTable();
    window::TTypesTableWindow& table = *form.TypesTable();
    texts.Title = table.windowTitle();
    for (const QLabel* label : table.findChildren<QLabel*>()) {
        // Fits the count in both languages, "2 of 2 types" and "3 typy z 7", and passes over
        // labels that do not start with a number.
        if (label->text().contains(QRegularExpression(QStringLiteral("^\\d+ (of|typ)")))) {
            texts.Shown.push_back(label->text());
        }
    }
    for (const QPushButton* button : table.findChildren<QPushButton*>()) {
        texts.Buttons.push_back(button->text());
    }
    return texts;
}

// The box is made anew on each call, so its button takes the text of whichever language is in
// force then.
QString CancelText() {
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
}

// The main window's texts, which no language changes.
QStringList MainTexts(window::TSelectPanelModelForm& form) {
    QStringList texts{form.windowTitle()};
    for (const QWidget* widget : form.findChildren<QWidget*>()) {
        // findChildren also descends into windows that are children of the form; the table's texts
        // do change with the language and would spoil the comparison.
        if (widget->window() != &form) {
            continue;  // the table of types
        }
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            texts.push_back(label->text());
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            // QAbstractButton takes in check boxes and radio buttons as well as push buttons.
            texts.push_back(button->text());
        } else if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
            texts.push_back(group->title());
        }
    }
    return texts;
}

TEST_F(TranslationTest, TheAdditionsSpeakSlovakWhereTheSystemDoes) {
    // One name holds an F, three hold an R and there are seven in all: a count for each of the
    // three Slovak plural forms.
    WriteTypes({MakeType("R80"), MakeType("R96"), MakeType("R112"), MakeType("C80"),
                MakeType("C96"), MakeType("C112"), MakeType("F80")});
    Start();
    // Taken before the translations are made, as the measure for the same texts at the end.
    const QStringList english = MainTexts(*form_);
    const window::TTranslations slovak(QLocale(QLocale::Slovak, QLocale::Slovakia));
    EXPECT_EQ(slovak.Language(), "sk");
    const TTableTexts texts = TableTexts(*form_);
    EXPECT_EQ(texts.Title.toStdString(), "Tabuľka typov");
    EXPECT_EQ(texts.Shown.join("|").toStdString(), "7 typov z 7");
    EXPECT_TRUE(texts.Buttons.contains("Po&rovnať")) << texts.Buttons.join(", ").toStdString();
    // Plurals as Slovak has them: 1 typ, 3 typy, 5 typov.
    for (const std::pair<const char*, const char*>& step :
         {std::pair{"F", "1 typ z 7"}, std::pair{"R", "3 typy z 7"},
          std::pair{"", "7 typov z 7"}}) {
        const char* find = step.first;
        const QString shown = QString::fromUtf8(step.second);
        auto* findType = form_->TypesTable()->findChild<QLineEdit*>();
        ASSERT_NE(findType, nullptr);
        // The wait's result is dropped because the comparison after it fails with the text
        // actually shown; setText replaces the step before, so the searches do not add up.
        findType->setText(QString::fromUtf8(find));
        (void)QTest::qWaitFor([&] { return TableTexts(*form_).Shown == QStringList{shown}; }, 2000);
        EXPECT_EQ(TableTexts(*form_).Shown.join("|").toStdString(), shown.toStdString()) << find;
    }
    EXPECT_EQ(CancelText().toStdString(), "Zrušiť");
    QFileDialog dialog(nullptr, QString(), QString(), QStringLiteral("*.ktl"));
    // Makes Qt build the dialog from its own widgets; a system dialog would have no QLabel to
    // find.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        labels.push_back(label->text());
    }
    EXPECT_TRUE(labels.contains("&Názov súboru:")) << labels.join(", ").toStdString();
    // The main window as it was.
    EXPECT_EQ(MainTexts(*form_).join("|").toStdString(), english.join("|").toStdString());
}

TEST_F(TranslationTest, AnotherLanguageLeavesEverythingInEnglish) {
    WriteTypes({MakeType("R80"), MakeType("C96")});
    Start();
    // A locale that is neither Slovak nor English, so the language reported must be the fallback.
    const window::TTranslations german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(german.Language(), "en");
    const TTableTexts texts = TableTexts(*form_);
    EXPECT_EQ(texts.Title.toStdString(), "Table of types");
    EXPECT_EQ(texts.Shown.join("|").toStdString(), "2 of 2 types");
    EXPECT_EQ(CancelText().toStdString(), "Cancel");
}

}  // namespace
}  // namespace katalog::testing
