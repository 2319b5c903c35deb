/*
 * Turns records of the type table into texts with a mark for each property that differs, and shows
 * them as a table beside a drawing of the types. CompareTypes() gathers everything once, and the
 * dialog then works from its own copy, types_, without going back to the type table. The screen,
 * the clipboard text and the HTML are each built from that copy. Printing and saving as PDF share
 * one path, from Html() through PrintTo(), and differ only in the device and in how a failure is
 * told.
 */
#include "ComparisonDialog.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>

#include "Controls.h"
#include "DataSheet.h"
#include "MessagePane.h"
#include "Places.h"
#include "Texts.h"

namespace katalog::window {
namespace {

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A value longer than this many pixels wraps within its cell.
constexpr int WidestColumn = 240;

}  // namespace

QString TComparedTypes::Title() const { return Names.join(QStringLiteral(" \u2013 ")); }

// Headings, Cells and Differs grow together, one entry a property, so one index serves all three.
// Column 0 is the name and is left out, which puts table column 1 at index 0. With no records the
// inner loops do not run, so records.front() is not reached.
TComparedTypes CompareTypes(const TTypeTable& table, const std::vector<std::size_t>& records) {
    TComparedTypes types;
    for (const std::size_t record : records) {
        types.Names.push_back(Utf8(table.Name(record)));
        types.Types.push_back(table.Type(record));
    }
    for (std::size_t column = 1; column < TableColumnCount; ++column) {
        types.Headings.push_back(Utf8(Properties[column].Heading));
        QStringList cells;
        bool differs = false;
        for (const std::size_t record : records) {
            cells.push_back(Utf8(table.Cell(record, column)));
            // Comparing with the first record is enough, as values that all equal it equal each
            // other. Values 40, 40 and 48 give false, false, true. The table's values are compared
            // here, not the cell texts shown.
            differs =
                differs || table.Value(record, column) != table.Value(records.front(), column);
        }
        types.Cells.push_back(cells);
        types.Differs.push_back(differs);
    }
    return types;
}

// The parameter is moved from before the body runs, so the body reads types_ throughout.
TComparisonDialog::TComparisonDialog(TComparedTypes types, QWidget* parent)
    : QDialog(parent), types_(std::move(types)) {
    setWindowTitle(tr("Comparison"));
    // Closing deletes the dialog, so it has to be created with new, and its opener must not use
    // the pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setSizeGripEnabled(true);
    const int rows = static_cast<int>(types_.Headings.size());
    table_ = new QTableWidget(rows, static_cast<int>(types_.Names.size()), this);
    table_->setAccessibleName(tr("Comparison"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(true);
    table_->setHorizontalHeaderLabels(types_.Names);
    QStringList headings;
    for (int row = 0; row < rows; ++row) {
        const bool differ = types_.Differs[static_cast<std::size_t>(row)];
        headings.push_back((differ ? QStringLiteral("\u2260 ") : QStringLiteral("   ")) +
                           types_.Headings[row]);
        for (int type = 0; type < types_.Names.size(); ++type) {
            auto* item = new QTableWidgetItem(types_.Cells[static_cast<std::size_t>(row)][type]);
            QFont font = item->font();
            font.setBold(differ);
            item->setFont(font);
            // The table takes ownership of the item.
            table_->setItem(row, type, item);
        }
    }
    table_->setVerticalHeaderLabels(headings);
    table_->resizeColumnsToContents();
    for (int type = 0; type < table_->columnCount(); ++type) {
        // Columns are narrowed before the rows are sized, since a row's height depends on where
        // its text wraps. A column of 400 pixels becomes 240 and its cells wrap; one of 180 stays
        // as it is.
        table_->setColumnWidth(type, std::min(WidestColumn, table_->columnWidth(type)));
    }
    table_->resizeRowsToContents();
    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(tr("Copy"), this, [this] { QGuiApplication::clipboard()->setText(Text()); });
        menu.addSeparator();
        menu.addAction(tr("Print…"), this, [this] { Print(); });
        menu.addAction(tr("Save as PDF…"), this, [this] { AskAndSaveAsPdf(); });
        // The position comes in the viewport's coordinates, hence the mapping through the viewport
        // and not the dialog.
        menu.exec(table_->viewport()->mapToGlobal(at));
    });
    // Copies the whole comparison whatever cells are selected, the same text as the menu's Copy.
    auto* copy = new QShortcut(QKeySequence::Copy, table_);
    connect(copy, &QShortcut::activated, this,
            [this] { QGuiApplication::clipboard()->setText(Text()); });
    differingOnly_ = new QCheckBox(tr("Only the rows that &differ"), this);
    connect(differingOnly_, &QCheckBox::toggled, this,
            [this](bool only) { ShowDifferingOnly(only); });
    auto* print = new QPushButton(tr("&Print…"), this);
    auto* pdf = new QPushButton(tr("Save as P&DF…"), this);
    connect(print, &QPushButton::clicked, this, [this] { Print(); });
    connect(pdf, &QPushButton::clicked, this, [this] { AskAndSaveAsPdf(); });
    auto* bar = new QHBoxLayout;
    bar->addWidget(differingOnly_);
    bar->addStretch();
    bar->addWidget(print);
    bar->addWidget(pdf);
    // Beside the rows, the types with one message, to one scale.
    auto* message = new TMessagePane(this);
    message->Show(types_.Types);
    tabs_ = new QTabWidget(this);
    tabs_->addTab(table_, tr("Pr&operties"));
    tabs_->addTab(message, tr("&Message on the panels"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(bar);
    // As large as its rows and columns, within the screen; else as the
    // user left it last.
    const QRect screen = this->screen() != nullptr ? this->screen()->availableGeometry() : QRect();
    // Before it is shown a header's width is not yet its own: its size
    // hint is.
    const int width =
        table_->verticalHeader()->sizeHint().width() + table_->horizontalHeader()->length() + 60;
    const int height =
        table_->horizontalHeader()->sizeHint().height() + table_->verticalHeader()->length() + 120;
    // A 200 pixel header and two columns of 240 ask for 200 + 480 + 60 = 740 pixels. On a screen
    // 1920 wide the limit is 1880, so 740 stands. Without a screen the size is not limited.
    resize(screen.isEmpty() ? width : std::min(width, screen.width() - 40),
           screen.isEmpty() ? height : std::min(height, screen.height() - 60));
    // Comes after resize() so that a stored geometry wins. With nothing stored the array is empty,
    // restoreGeometry() changes nothing and the computed size stays.
    restoreGeometry(ProgramSettings().value(QStringLiteral("comparison/geometry")).toByteArray());
}

// Accepting, rejecting and closing the window all pass through here. The geometry is saved before
// the base class hides the dialog.
void TComparisonDialog::done(int result) {
    ProgramSettings().setValue(QStringLiteral("comparison/geometry"), saveGeometry());
    QDialog::done(result);
}

void TComparisonDialog::ShowDifferingOnly(bool only) {
    for (int row = 0; row < table_->rowCount(); ++row) {
        // A table row's number is also its index in Differs, which holds as long as the table is
        // not sorted. Rows are hidden, not removed, so clearing the box brings them back.
        table_->setRowHidden(row, only && !types_.Differs[static_cast<std::size_t>(row)]);
    }
}

// Gives all rows, even those the check box hides. Differing rows start with "* ", so a line may
// read "* ", the heading, then a tab before each cell.
QString TComparisonDialog::Text() const {
    QString text = tr("Property");
    for (const QString& name : types_.Names) {
        text += '\t' + name;
    }
    text += '\n';
    for (qsizetype row = 0; row < types_.Headings.size(); ++row) {
        text += (types_.Differs[static_cast<std::size_t>(row)] ? QStringLiteral("* ") : QString()) +
                types_.Headings[row];
        for (const QString& cell : types_.Cells[static_cast<std::size_t>(row)]) {
            text += '\t' + cell;
        }
        text += '\n';
    }
    return text;
}

// Names, headings and cells are escaped, so that a "<" or "&" in one shows as itself and does not
// become markup.
QString TComparisonDialog::Html() const {
    QString html = QStringLiteral("<h1>%1</h1>").arg(types_.Title().toHtmlEscaped());
    html += QStringLiteral("<table border='1' cellspacing='0' cellpadding='3'><tr><th>%1</th>")
                .arg(tr("Property").toHtmlEscaped());
    for (const QString& name : types_.Names) {
        html += "<th>" + name.toHtmlEscaped() + "</th>";
    }
    html += "</tr>";
    for (qsizetype row = 0; row < types_.Headings.size(); ++row) {
        const bool differ = types_.Differs[static_cast<std::size_t>(row)];
        // The check box is read at each call, so paper and PDF leave out the same rows as the
        // screen does at that moment.
        if (differingOnly_->isChecked() && !differ) {
            continue;
        }
        // The text is escaped first and the tags are put round it afterwards; the other way round
        // the tags themselves would be printed.
        const auto bold = [differ](const QString& text) {
            return differ ? "<b>" + text.toHtmlEscaped() + "</b>" : text.toHtmlEscaped();
        };
        html += "<tr><td>" + (differ ? QStringLiteral("\u2260 ") : QString()) +
                bold(types_.Headings[row]) + "</td>";
        for (const QString& cell : types_.Cells[static_cast<std::size_t>(row)]) {
            html += "<td>" + bold(cell) + "</td>";
        }
        html += "</tr>";
    }
    html += "</table><h2>" + Utf8(texts::MakerHeading).toHtmlEscaped() + "</h2>";
    for (const std::string_view line :
         {texts::MakerAddress, texts::MakerTelephone, texts::MakerWeb, texts::MakerEMail}) {
        html += "<p>" + Utf8(line).toHtmlEscaped() + "</p>";
    }
    return html;
}

// Landscape; up to six types fit one page.
bool TComparisonDialog::PrintTo(QPagedPaintDevice& device) const {
    // The page is set up before the HTML is handed over to be laid out on it. Doing it here gives
    // printer and PDF the same orientation and margins.
    device.setPageOrientation(QPageLayout::Landscape);
    device.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    return PrintHtml(Html(), device);
}

void TComparisonDialog::Print() {
    QPrinter printer;
    printer.setPageSize(LocalPageSize());
    // Size and name are set before the dialog opens on this printer, so the user starts from them
    // and can still change the size.
    printer.setDocName(types_.Title());
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) {
        // Cancelling is not a failure and shows no message.
        return;
    }
    if (!PrintTo(printer)) {
        ShowMessageBox(this, QStringLiteral("Katalog panelov"),
                       tr("%1: the comparison could not be printed.").arg(types_.Title()));
    }
}

bool TComparisonDialog::SaveAsPdf(const QString& file, QString& reason) const {
    // The page content is passed as a callback that draws on the device WritePdf() hands it. The
    // callback captures this, so the dialog has to outlive the call.
    return WritePdf(
        file, types_.Title(), [this](QPagedPaintDevice& device) { return PrintTo(device); },
        reason);
}

void TComparisonDialog::AskAndSaveAsPdf() {
    const QString file = QFileDialog::getSaveFileName(
        this, tr("Save as PDF"), InDocuments(FileNameOf(types_.Title()) + QStringLiteral(".pdf")),
        QStringLiteral("PDF (*.pdf)"));
    // An empty name means the user cancelled.
    if (file.isEmpty()) {
        return;
    }
    QString reason;
    if (!SaveAsPdf(file, reason)) {
        ShowMessageBox(this, QStringLiteral("Katalog panelov"),
                       file + QStringLiteral(": ") + reason);
    }
}

}  // namespace katalog::window
