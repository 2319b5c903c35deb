// The shown type's data sheet leaving the window: the context menu, copy,
// print and PDF.
#include <QClipboard>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QShortcut>
#include <algorithm>
#include <stdexcept>

#include "PanelPicture.h"
#include "Places.h"
#include "PreviewDialog.h"
#include "SelectPanelModelForm.h"
#include "TypesTableWindow.h"

namespace katalog::window {
namespace {

// Beside Copy (Ctrl+C), Print (Ctrl+P) and the table (Ctrl+T): M for the message.
const QKeySequence PreviewKey(Qt::CTRL | Qt::Key_M);

}  // namespace

// Copy belongs to the group and the list separately, while print, table and preview answer
// anywhere in the window. Each shortcut is owned by the widget it is made for.
void TSelectPanelModelForm::SetUpDataSheet() {
    QGroupBox* group = PropertiesGroupBox.Widget();
    QListView* list = TypesListBox.Widget();
    // A group box takes no focus by itself. A click has to give it the focus, or its Ctrl+C would
    // not be active.
    group->setFocusPolicy(Qt::ClickFocus);
    for (QWidget* widget : {static_cast<QWidget*>(group), static_cast<QWidget*>(list)}) {
        widget->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(widget, &QWidget::customContextMenuRequested, this,
                [this, widget](const QPoint& position) { ShowSheetMenu(widget, position); });
        auto* copy = new QShortcut(QKeySequence::Copy, widget);
        // With the default context both copy shortcuts would be active in the whole window; Qt
        // treats the same key twice as ambiguous and activates neither.
        copy->setContext(Qt::WidgetWithChildrenShortcut);
        connect(copy, &QShortcut::activated, this, [this] { Guarded([this] { CopySheet(); }); });
    }
    auto* print = new QShortcut(QKeySequence::Print, this);
    connect(print, &QShortcut::activated, this, [this] { Guarded([this] { PrintSheet(); }); });
    auto* table = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_T), this);
    connect(table, &QShortcut::activated, this, [this] { Guarded([this] { ShowTypesTable(); }); });
    auto* preview = new QShortcut(PreviewKey, this);
    connect(preview, &QShortcut::activated, this, [this] { Guarded([this] { ShowPreview(); }); });
}

void TSelectPanelModelForm::ShowPreview() {
    // The shortcut arrives here whether or not a type is shown, so without a record nothing
    // happens. Each call opens a further dialog, and show does not wait for it to close.
    if (shownPanel_) {
        (new TPreviewDialog(*shownPanel_, this))->show();
    }
}

void TSelectPanelModelForm::ShowTypesTable() {
    // The table is made on first use and kept in typesTable_; later calls refresh that same
    // window. Its two callbacks lead back here, to select a type or open a dropped catalogue.
    if (typesTable_ == nullptr) {
        typesTable_ = new TTypesTableWindow(Catalogue, this);
        typesTable_->ShowInWindow = [this](const std::string& name) {
            return ShowListedType(name);
        };
        typesTable_->OpenDropped = [this](const QString& file) { OpenDroppedCatalogue(file); };
    } else {
        typesTable_->Refresh();  // the catalogue as it is now
    }
    typesTable_->show();
    // The table may already be open behind other windows, where show alone would change nothing.
    typesTable_->raise();
    typesTable_->activateWindow();
}

void TSelectPanelModelForm::ShowSheetMenu(QWidget* widget, const QPoint& position) {
    // The value field under the pointer, if any.
    const QPoint inGroup = widget == TypesListBox.Widget() ? QPoint(-1, -1) : position;
    // For the list the point is -1, -1, outside the group, so no child is found and field is null.
    // In the group the child may also be a heading, hence the comparison with the value fields.
    const auto* field = qobject_cast<const QLabel*>(PropertiesGroupBox.Widget()->childAt(inGroup));
    const bool valueField = field != nullptr && std::any_of(ValueFields.begin(), ValueFields.end(),
                                                            [field](const TStaticText& value) {
                                                                return value.Widget() == field;
                                                            });
    QMenu menu(this);
    QAction* copy = menu.addAction(tr("Copy"), this, [this] { Guarded([this] { CopySheet(); }); });
    QAction* copyValue = menu.addAction(
        tr("Copy value"), this, [this, field] { Guarded([this, field] { CopyValue(field); }); });
    menu.addSeparator();
    QAction* print =
        menu.addAction(tr("Print…"), this, [this] { Guarded([this] { PrintSheet(); }); });
    QAction* pdf =
        menu.addAction(tr("Save as PDF…"), this, [this] { Guarded([this] { SaveSheetAsPdf(); }); });
    // The keys are set here for display beside the entries; the shortcuts that work while the menu
    // is closed are those of SetUpDataSheet, so the two have to agree.
    copy->setShortcut(QKeySequence::Copy);
    print->setShortcut(QKeySequence::Print);
    for (QAction* action : {copy, print, pdf}) {
        action->setEnabled(ShowsAType());
    }
    // Depends on the pointer alone, not on whether a type is shown.
    copyValue->setEnabled(valueField);
    menu.addSeparator();
    QAction* preview =
        menu.addAction(tr("Preview…"), this, [this] { Guarded([this] { ShowPreview(); }); });
    preview->setShortcut(PreviewKey);
    preview->setEnabled(ShowsAType());
    QAction* table = menu.addAction(tr("Table of types…"), this,
                                    [this] { Guarded([this] { ShowTypesTable(); }); });
    table->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    // A list reports the position relative to its viewport, not to its outer frame; mapping it
    // from the list itself would shift the menu by the frame's width.
    menu.exec(widget == TypesListBox.Widget()
                  ? TypesListBox.Widget()->viewport()->mapToGlobal(position)
                  : widget->mapToGlobal(position));
}

// Reads the texts back from the labels, so that copy, print and PDF carry what the window shows.
// Without a shown type the name is empty, and without its record the drawing is left unset.
TDataSheet TSelectPanelModelForm::ShownSheet() const {
    TDataSheet sheet;
    sheet.Name = shownType_ ? FromUtf8(*shownType_) : QString();
    // In a group title a doubled ampersand stands for one shown, so A && B becomes A & B. The
    // title is a copy; the window's own stays as it is.
    sheet.Caption =
        PropertiesGroupBox.Widget()->title().replace(QLatin1String("&&"), QLatin1String("&"));
    for (std::size_t index = 0; index < PropertyCount; ++index) {
        sheet.Rows.emplace_back(Headings[index].Widget()->text(),
                                ValueFields[index].Widget()->text());
    }
    for (const TStaticText* line : {&HeadVyrobcaStaticText, &VyrobcaStaticText, &TelefonStaticText,
                                    &WWWStaticText, &EMailStaticText}) {
        sheet.Maker.push_back(line->Widget()->text());
    }
    if (shownPanel_) {
        sheet.Drawing = DataSheetDrawing(*shownPanel_, shownPanel_->Name);
    }
    return sheet;
}

void TSelectPanelModelForm::CopySheet() {
    if (ShowsAType()) {
        QGuiApplication::clipboard()->setText(window::SheetText(ShownSheet()));
    }
}

// Copies the text of whichever label it is given; the limit to value fields lies in the menu,
// which disables the entry elsewhere.
void TSelectPanelModelForm::CopyValue(const QLabel* field) {
    if (field != nullptr) {
        QGuiApplication::clipboard()->setText(field->text());
    }
}

void TSelectPanelModelForm::PrintSheet() {
    if (!ShowsAType()) {
        return;
    }
    QPrinter printer;
    // Set before the dialog opens, so that the dialog starts from this page size and the user can
    // still change it.
    printer.setPageSize(LocalPageSize());
    printer.setDocName(FromUtf8(*shownType_));
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted) {
        // The namespace is needed because the plain name would find this member function, which
        // takes no arguments. A cancelled dialog does not get here and is no failure.
        if (!window::PrintSheet(ShownSheet(), printer)) {
            throw std::runtime_error(shownType_.value_or("") + ": the sheet could not be printed");
        }
    }
}

void TSelectPanelModelForm::SaveSheetAsPdf() {
    if (!ShowsAType()) {
        return;
    }
    const QString file = QFileDialog::getSaveFileName(
        this, tr("Save as PDF"),
        InDocuments(FileNameOf(FromUtf8(*shownType_)) + QStringLiteral(".pdf")),
        QStringLiteral("PDF (*.pdf)"));
    // An empty name means that the user cancelled.
    if (!file.isEmpty()) {
        SaveSheetAsPdfTo(file);
    }
}

// Failure is reported by an exception holding the file and the reason. The menu's call is wrapped
// in Guarded, which displays it; other callers have to catch it themselves.
void TSelectPanelModelForm::SaveSheetAsPdfTo(const QString& file) {
    QString reason;
    if (!window::SaveSheetAsPdf(ShownSheet(), file, reason)) {
        throw std::runtime_error(file.toStdString() + ": " + reason.toStdString());
    }
}

}  // namespace katalog::window
