// The window's controls, as the control logic sees them: each offers just
// the operations the logic needs over a Qt widget, and raises its event only
// on the user's own actions. Changes made through these operations never
// raise an event. The controls are members of the window and hold no Qt
// parent; the widgets belong to the window.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TypesListModel.h"
#include "UniformListView.h"

class QButtonGroup;
class QEvent;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

namespace katalog::window {

using TEvent = std::function<void()>;

QString FromUtf8(const std::string& text);

// A guard that marks changes made by the logic, so they raise no event.
class TUpdateGuard {
public:
    explicit TUpdateGuard(int& depth) : depth_(depth) { ++depth_; }
    ~TUpdateGuard() { --depth_; }
    TUpdateGuard(const TUpdateGuard&) = delete;
    TUpdateGuard& operator=(const TUpdateGuard&) = delete;

private:
    int& depth_;
};

class TListBox : public QObject {
public:
    explicit TListBox(TUniformListView* view);

    void MakeSorted() { model_.MakeSorted(); }
    void Clear();
    void Append(const std::string& text) { AppendAll({text}); }
    void AppendAll(const std::vector<std::string>& texts);
    void AppendAll(TNameBatch names);
    TNameBatch NewBatch() { return model_.NewBatch(); }
    int Count() const { return model_.Count(); }
    std::string Text(int index) const { return std::string(model_.View(index)); }
    // The same without a copy; valid until the list changes.
    std::string_view View(int index) const { return model_.View(index); }
    // The record of the file the entry was listed from, as numbered when
    // it was; NoRecord for an entry of none ("(none)").
    std::uint32_t RecordOf(int index) const { return model_.RecordOf(index); }
    // On an empty list, or past its end, this selects nothing.
    void Select(int index);
    int ItemIndex() const;

    TUniformListView* Widget() const { return view_; }
    // The user selected another entry, by mouse or keyboard.
    TEvent OnChange;

private:
    TUniformListView* view_;
    TTypesListModel model_;
    int updating_ = 0;
};

class TRadioGroup : public QObject {
public:
    TRadioGroup(QGroupBox* group, const QStringList& items);

    int ItemIndex() const;
    void ClearSelection();
    // Moves the keyboard focus to the selected item, or else the first.
    void FocusSelectedOrFirst();

    QGroupBox* Widget() const { return group_; }
    QButtonGroup* Buttons() const { return buttons_; }
    // The user chose an item that was not selected yet.
    TEvent OnClick;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Only the selected item is a tab stop, so Tab skips a selector with none.
    void UpdateTabStops();

    QGroupBox* group_;
    QButtonGroup* buttons_;
    int updating_ = 0;
};

class TComboBox : public QObject {
public:
    TComboBox(QComboBox* combo, const QStringList& items);

    // Empty when no item is selected.
    std::string Text() const;
    void ClearSelection();

    QComboBox* Widget() const { return combo_; }
    // The user changed the selection, by mouse or by typing; Backspace raises
    // it too, without moving the selection.
    TEvent OnChange;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* combo_;
    int updating_ = 0;
};

// A one-line text that sizes itself to its text, its left and top staying put.
class TStaticText {
public:
    explicit TStaticText(QLabel* label) : label_(label) {}

    void SetCaption(const std::string& text);
    QLabel* Widget() const { return label_; }
    // One line: the text's width and height plus four pixels each way.
    void FitToText();
    // Makes heading the field's label for assistive technology: the field's
    // accessible name is then the heading, a space and its current text.
    void LabelWith(TStaticText& heading);

private:
    void UpdateAccessibleName();
    // A text its parent cuts off is shown whole as the tooltip and the
    // accessible description; the layout stays as it is.
    void UpdateToolTip();

    QLabel* label_;
    QString heading_;
};

class TGroupBox {
public:
    explicit TGroupBox(QGroupBox* group) : group_(group) {}

    // Shown literally: an "&" in a catalogue text is no mnemonic.
    void SetCaption(const std::string& text);
    std::string Caption() const;
    QGroupBox* Widget() const { return group_; }

private:
    QGroupBox* group_;
};

class TBitBtn : public QObject {
public:
    explicit TBitBtn(QPushButton* button);

    QPushButton* Widget() const { return button_; }
    TEvent OnClick;

private:
    QPushButton* button_;
};

// The message box, with the error icon and one OK button. Tests put their
// own display in its place, so that they can see what would be shown
// without blocking.
using TMessageBoxDisplay =
    std::function<void(QWidget* parent, const QString& caption, const QString& text)>;

void ShowMessageBox(QWidget* parent, const QString& caption, const QString& text);
// Replaces the display; returns the one it replaced.
TMessageBoxDisplay SetMessageBoxDisplay(TMessageBoxDisplay display);

// The message box of a catalogue that cannot be shown: OK, and "Open…",
// which lets the user choose another catalogue in a file dialog that
// starts in folder. The file chosen; nothing for OK, or where the dialog
// was cancelled. Tests put their own in its place, as for the message box.
using TCatalogueChoice = std::function<std::optional<QString>(
    const QString& caption, const QString& text, const QString& folder)>;

std::optional<QString> OfferAnotherCatalogue(const QString& caption, const QString& text,
                                             const QString& folder);
TCatalogueChoice SetCatalogueChoice(TCatalogueChoice choice);

}  // namespace katalog::window
