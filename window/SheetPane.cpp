/*
 * Turns a panel type into a data sheet of texts and shows it in a widget with buttons to copy,
 * print or save it. Show alone sets sheet_ and type_, so a sheet present means its type is present
 * too, and the other actions test only sheet_. Copy uses the stored sheet as it is, while Print
 * and AskAndSaveAsPdf go through PrintedSheet, which adds the drawing.
 */
#include "SheetPane.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "Controls.h"
#include "PanelPicture.h"
#include "Places.h"
#include "PropertySheet.h"
#include "Texts.h"

namespace katalog::window {
namespace {

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// Rows gets PropertyCount pairs in the order of SheetHeading, which Show relies on when it indexes
// them. Drawing is not set here; PrintedSheet adds it.
TDataSheet DataSheetOf(const TPanelType& type) {
    const TPropertySheet sheet = PropertySheet(type);
    TDataSheet data;
    data.Name = Utf8(type.Name);
    data.Caption = Utf8(sheet.Caption);
    for (std::size_t row = 0; row < PropertyCount; ++row) {
        data.Rows.emplace_back(Utf8(SheetHeading(row)), Utf8(sheet.Values[row]));
    }
    for (const std::string_view line :
         {texts::MakerHeading, texts::MakerAddress, texts::MakerTelephone, texts::MakerWeb,
          texts::MakerEMail}) {
        data.Maker.push_back(Utf8(line));
    }
    return data;
}

TSheetPane::TSheetPane(QWidget* parent) : QWidget(parent) {
    setAccessibleName(tr("Data sheet"));
    caption_ = new QLabel(this);
    // Plain text, as QLabel would otherwise take a text that looks like HTML for markup.
    caption_->setTextFormat(Qt::PlainText);
    QFont font = caption_->font();
    font.setBold(true);
    font.setItalic(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    caption_->setFont(font);
    QPalette green = caption_->palette();
    green.setColor(QPalette::WindowText, QColor(0, 128, 0));
    caption_->setPalette(green);
    auto* rows = new QGridLayout;
    for (std::size_t row = 0; row < PropertyCount; ++row) {
        auto* heading = new QLabel(Utf8(SheetHeading(row)), this);
        auto* value = new QLabel(this);
        value->setTextFormat(Qt::PlainText);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        value->setWordWrap(true);
        heading->setBuddy(value);
        rows->addWidget(heading, static_cast<int>(row), 0, Qt::AlignTop);
        rows->addWidget(value, static_cast<int>(row), 1, Qt::AlignTop);
        // Kept in row order: values_[row] later takes the value of the sheet's row with the same
        // index.
        values_.push_back(value);
    }
    rows->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    // Copy is const, so its address does not fit the member pointer type of the other two; a null
    // pointer stands for it, and the click handler calls it by name.
    for (const auto& [text, action] :
         {std::pair<QString, void (TSheetPane::*)()>{tr("Cop&y sheet"), nullptr},
          {tr("P&rint…"), &TSheetPane::Print},
          {tr("Save as P&DF…"), &TSheetPane::AskAndSaveAsPdf}}) {
        auto* button = new QPushButton(text, this);
        connect(button, &QPushButton::clicked, this, [this, action = action] {
            if (action == nullptr) {
                Copy();
            } else {
                (this->*action)();
            }
        });
        buttons->addWidget(button);
        actions_.push_back(button);
    }
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption_);
    layout->addLayout(rows);
    layout->addLayout(buttons);
    layout->addStretch();
    // Last, since Show writes to the labels and buttons made above; it leaves them with the sheet
    // of none and the buttons disabled.
    Show(std::nullopt);
}

void TSheetPane::Show(const std::optional<TPanelType>& type) {
    // Emptied first: if making the new sheet throws, no old sheet is left beside the new type.
    sheet_.reset();
    type_ = type;
    const TPropertySheet none = NoneSheet();
    if (type) {
        sheet_ = DataSheetOf(*type);
    }
    // Only the label's text is trimmed; sheet_ keeps the caption as it was made.
    caption_->setText(sheet_ ? sheet_->Caption.trimmed() : Utf8(none.Caption).trimmed());
    for (std::size_t row = 0; row < values_.size(); ++row) {
        values_[row]->setText(sheet_ ? sheet_->Rows[row].second : Utf8(none.Values[row]));
    }
    for (QPushButton* action : actions_) {
        action->setEnabled(sheet_.has_value());
    }
}

// Needs a type shown, as both optionals are dereferenced unchecked; Print and AskAndSaveAsPdf test
// sheet_ first. The drawing goes into a copy, so sheet_ stays without it. Message is asked anew at
// each call, and an empty text from it is used as it is.
TDataSheet TSheetPane::PrintedSheet() const {
    TDataSheet sheet = *sheet_;
    sheet.Drawing = DataSheetDrawing(*type_, Message ? Message().toStdString() : type_->Name);
    return sheet;
}

void TSheetPane::Copy() const {
    if (sheet_) {
        QGuiApplication::clipboard()->setText(SheetText(*sheet_));
    }
}

void TSheetPane::Print() {
    if (!sheet_) {
        return;
    }
    QPrinter printer;
    // Set before the dialog is made, so that it opens with this page size.
    printer.setPageSize(LocalPageSize());
    printer.setDocName(sheet_->Name);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // PrintedSheet is called only once the dialog is accepted, so a cancelled print draws nothing.
    if (!window::PrintSheet(PrintedSheet(), printer)) {
        ShowMessageBox(this, QStringLiteral("Katalog panelov"),
                       tr("%1: the sheet could not be printed.").arg(sheet_->Name));
    }
}

void TSheetPane::AskAndSaveAsPdf() {
    if (!sheet_) {
        return;
    }
    const QString file = QFileDialog::getSaveFileName(
        this, tr("Save as PDF"), InDocuments(FileNameOf(sheet_->Name) + ".pdf"),
        QStringLiteral("PDF (*.pdf)"));
    // An empty name means the dialog was cancelled, which is no error and shows no message.
    if (file.isEmpty()) {
        return;
    }
    QString reason;
    if (!SaveSheetAsPdf(PrintedSheet(), file, reason)) {
        ShowMessageBox(this, QStringLiteral("Katalog panelov"),
                       file + QStringLiteral(": ") + reason);
    }
}

}  // namespace katalog::window
