/*
 * Wraps Qt widgets in small control objects whose callbacks report what the user does. The list,
 * radio and combo controls connect a Qt signal to a lambda that raises the callback only while
 * updating_ is zero. Their own operations hold a TUpdateGuard; Qt delivers these signals before
 * the changing call returns, so the guard still stands when the lambda runs. Event filters add
 * keyboard behaviour to the radio group and the combo box. The message boxes go through function
 * objects in local statics, which the setters exchange.
 */
#include "Controls.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <utility>

namespace katalog::window {

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

namespace {

// A selector item answers a click anywhere on it, as a radio button does on
// Windows, not only on its circle and text.
class TRadioItem : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint& position) const override { return rect().contains(position); }
};

// The drop-down shows a list of at most maxVisibleItems rows, under every
// style: some (Fusion among them) would otherwise open a menu of all items.
class TListPopupStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_ComboBox_Popup) {
            return 0;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

TListBox::TListBox(TUniformListView* view) : view_(view) {
    // setModel gives the view a new selection model, so it has to come before the connect below,
    // which listens to that very object.
    view_->setModel(&model_);
    model_.SortAfterPainting(view_->viewport());
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // The user cannot leave the list without a selection, as with a
        // single-selection list box; a change that leaves none raises nothing.
        if (updating_ == 0 && ItemIndex() >= 0 && OnChange) {
            OnChange();
        }
    });
}

void TListBox::Clear() {
    TUpdateGuard guard(updating_);
    model_.Clear();
}

// Gathers the texts into one batch, so that the model gets a single Append however many there are.
void TListBox::AppendAll(const std::vector<std::string>& texts) {
    TNameBatch names;
    for (const std::string& text : texts) {
        names.Add(text);
    }
    AppendAll(std::move(names));
}

void TListBox::AppendAll(TNameBatch names) {
    TUpdateGuard guard(updating_);
    model_.Append(std::move(names));
}

// An index outside the list is ignored, so a caller may select 0 after a search that found
// nothing; ItemIndex() then still gives -1, which the window's handlers take as "no entry".
void TListBox::Select(int index) {
    if (index < 0 || index >= Count()) {
        return;
    }
    TUpdateGuard guard(updating_);
    const QModelIndex item = model_.index(index);
    // Moves the current item along with the selection, so the arrow keys go on from the selected
    // row.
    view_->selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
    view_->scrollTo(item);
}

// Single selection leaves at most one index here, so the first one is the answer; -1 stands for
// none.
int TListBox::ItemIndex() const {
    const QModelIndexList selected = view_->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

// The buttons get the ids 0, 1, 2 and so on in the order of items, and ItemIndex() returns these
// ids. The handlers use them as indexes into their tables of choices, so both orders must agree.
TRadioGroup::TRadioGroup(QGroupBox* group, const QStringList& items)
    : group_(group), buttons_(new QButtonGroup(group)) {
    int id = 0;
    for (const QString& item : items) {
        auto* button = new TRadioItem(item, group_);
        buttons_->addButton(button, id++);
    }
    // A move from item 0 to item 2 toggles twice, once with false for 0 and once with true for 2.
    // Testing checked makes that one OnClick, while the tab stops are brought up to date each
    // time, also under a guard.
    connect(buttons_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        UpdateTabStops();
        if (checked && updating_ == 0 && OnClick) {
            OnClick();
        }
    });
    UpdateTabStops();
    // The group box is watched for its shortcut, the buttons for the focus they receive;
    // eventFilter tells the two apart.
    group_->installEventFilter(this);
    for (QAbstractButton* button : buttons_->buttons()) {
        button->installEventFilter(this);
    }
}

void TRadioGroup::UpdateTabStops() {
    for (QAbstractButton* button : buttons_->buttons()) {
        button->setFocusPolicy(button->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

void TRadioGroup::FocusSelectedOrFirst() {
    QAbstractButton* target = buttons_->checkedButton();
    if (target == nullptr && !buttons_->buttons().isEmpty()) {
        target = buttons_->buttons().first();
    }
    if (target != nullptr) {
        // The shortcut reason matters: eventFilter clicks an unselected item focused with a Tab
        // reason, so here the first item gets the focus without being chosen.
        target->setFocus(Qt::ShortcutFocusReason);
    }
}

bool TRadioGroup::eventFilter(QObject* watched, QEvent* event) {
    // The caption's letter leads into the selector, also when nothing in it
    // is selected yet.
    if (watched == group_ && event->type() == QEvent::Shortcut) {
        FocusSelectedOrFirst();
        // Consumes the event, so the group box does not handle the shortcut a second time.
        return true;
    }
    // An item the arrow keys move to is chosen, as on Windows; Tab reaches
    // only a selected item, so this is the arrows' doing.
    if (event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (button != nullptr && !button->isChecked() &&
            (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)) {
            // The click checks the button, and that raises idToggled and through it OnClick, as
            // with the mouse. Focus gained by a mouse press has another reason and is left out, so
            // the press itself does the choosing.
            button->click();
        }
    }
    return QObject::eventFilter(watched, event);
}

// checkedId() is -1 when no button is checked.
int TRadioGroup::ItemIndex() const { return buttons_->checkedId(); }

void TRadioGroup::ClearSelection() {
    TUpdateGuard guard(updating_);
    if (QAbstractButton* checked = buttons_->checkedButton()) {
        // An exclusive group keeps one button checked; let go of it briefly.
        buttons_->setExclusive(false);
        // Raises idToggled with false, so UpdateTabStops runs and no item stays a tab stop, but
        // OnClick is not raised. Exclusivity must come back afterwards, or several items could be
        // checked at once.
        checked->setChecked(false);
        buttons_->setExclusive(true);
    }
}

TComboBox::TComboBox(QComboBox* combo, const QStringList& items) : combo_(combo) {
    TUpdateGuard guard(updating_);
    combo_->addItems(items);
    // Adding items to an empty combo box selects the first one; this undoes it, so the selector
    // starts with nothing chosen.
    combo_->setCurrentIndex(-1);
    auto* style = new TListPopupStyle();
    // setStyle does not take ownership, so the combo box is made the parent and deletes the style
    // with itself.
    style->setParent(combo_);
    combo_->setStyle(style);
    connect(combo_, &QComboBox::currentIndexChanged, this, [this] {
        if (updating_ == 0 && OnChange) {
            OnChange();
        }
    });
    combo_->installEventFilter(this);
}

bool TComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == combo_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace) {
        // Raised directly, as no index changes and no signal would come. The handler then runs
        // again with the same Text().
        if (OnChange) {
            OnChange();
        }
        return true;
    }
    return QObject::eventFilter(watched, event);
}

std::string TComboBox::Text() const {
    // The index decides, not the displayed text, so no selection gives an empty string, which the
    // window's handler reads as a filter of 0.
    return combo_->currentIndex() < 0 ? std::string() : combo_->currentText().toStdString();
}

void TComboBox::ClearSelection() {
    TUpdateGuard guard(updating_);
    combo_->setCurrentIndex(-1);
}

// The order counts: the tooltip is decided from the label's geometry, so the label must first be
// fitted to the new text.
void TStaticText::SetCaption(const std::string& text) {
    label_->setText(FromUtf8(text));
    FitToText();
    UpdateAccessibleName();
    UpdateToolTip();
}

void TStaticText::UpdateToolTip() {
    // What the parent's edge cuts off can still be read on hovering.
    const QWidget* parent = label_->parentWidget();
    // Both edges are in the parent's coordinates. A label at x = 100 and 250 wide has its right
    // edge at 349; in a parent whose contents end at 299 it is cut off.
    const bool cutOff =
        parent != nullptr && label_->geometry().right() > parent->contentsRect().right();
    const QString text = label_->text();
    // The tooltip is rich text, so the caption is escaped to keep "<" and "&" literal, and "pre"
    // keeps it on one line. A text that fits clears the tooltip left by an earlier one.
    label_->setToolTip(
        cutOff ? QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped())
               : QString());
    label_->setAccessibleDescription(cutOff ? text : QString());
}

void TStaticText::FitToText() {
    const QFontMetrics metrics(label_->font());
    label_->resize(metrics.horizontalAdvance(label_->text()) + 4, metrics.height() + 4);
}

void TStaticText::LabelWith(TStaticText& heading) {
    heading.label_->setBuddy(label_);
    // A copy of the heading as it is now: SetCaption on this field reuses it, but a later caption
    // of the heading is taken up only by another LabelWith.
    heading_ = heading.label_->text();
    UpdateAccessibleName();
}

void TStaticText::UpdateAccessibleName() {
    if (!heading_.isEmpty()) {
        label_->setAccessibleName(heading_ + QLatin1Char(' ') + label_->text());
    }
}

void TGroupBox::SetCaption(const std::string& text) {
    // Qt takes a single "&" in a title as a mnemonic mark, so "A & B" is stored as "A && B".
    // Caption() turns the pairs back.
    group_->setTitle(FromUtf8(text).replace(QLatin1Char('&'), QLatin1String("&&")));
}

std::string TGroupBox::Caption() const {
    return group_->title().replace(QLatin1String("&&"), QLatin1String("&")).toStdString();
}

TBitBtn::TBitBtn(QPushButton* button) : button_(button) {
    // OnClick is looked up at each click, so it may be set after construction.
    connect(button_, &QPushButton::clicked, this, [this] {
        if (OnClick) {
            OnClick();
        }
    });
}

namespace {

void ShowQtMessageBox(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
    // Without this, Qt could take a text that looks like HTML for markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

TMessageBoxDisplay& CurrentDisplay() {
    // Made on first use and handed out by reference, so that SetMessageBoxDisplay can replace it
    // in place.
    static TMessageBoxDisplay display = ShowQtMessageBox;
    return display;
}

std::optional<QString> ChooseInQt(const QString& caption, const QString& text,
                                  const QString& folder) {
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    QPushButton* open =
        box.addButton(QCoreApplication::translate("Controls", "&Open…"), QMessageBox::ActionRole);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    // Anything but the "Open…" button, closing the box included, counts as OK and gives no file.
    if (box.clickedButton() != open) {
        return std::nullopt;
    }
    const QString file = QFileDialog::getOpenFileName(
        nullptr, QCoreApplication::translate("Controls", "Open catalogue"), folder,
        QCoreApplication::translate("Controls", "Catalogues (*.ktl);;All files (*)"));
    if (file.isEmpty()) {
        return std::nullopt;
    }
    return file;
}

TCatalogueChoice& CurrentChoice() {
    static TCatalogueChoice choice = ChooseInQt;
    return choice;
}

}  // namespace

void ShowMessageBox(QWidget* parent, const QString& caption, const QString& text) {
    CurrentDisplay()(parent, caption, text);
}

std::optional<QString> OfferAnotherCatalogue(const QString& caption, const QString& text,
                                             const QString& folder) {
    return CurrentChoice()(caption, text, folder);
}

TCatalogueChoice SetCatalogueChoice(TCatalogueChoice choice) {
    // The old choice is moved out before the new one goes in, so the caller can keep it and set it
    // back later.
    TCatalogueChoice previous = std::move(CurrentChoice());
    CurrentChoice() = std::move(choice);
    return previous;
}

TMessageBoxDisplay SetMessageBoxDisplay(TMessageBoxDisplay display) {
    TMessageBoxDisplay previous = std::move(CurrentDisplay());
    CurrentDisplay() = std::move(display);
    return previous;
}

}  // namespace katalog::window
