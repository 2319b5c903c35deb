#include "TypesTableWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QShortcut>
#include <QTableView>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>
#include <exception>
#include <stdexcept>

#include "AtomicFile.h"
#include "Controls.h"
#include "Places.h"
#include "TypesTableModel.h"

namespace katalog::window {
namespace {

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString Heading(std::size_t column) { return Utf8(TableColumns[column].Heading); }

QString NumberText(double number) { return QString::number(number, 'g', 10); }

// The chosen types side by side: a column a type, a row a property; a row
// whose values differ is marked by a sign before its heading and in bold,
// not by colour alone.
class TComparison : public QDialog {
public:
    TComparison(const std::vector<TTableRow>& rows, QWidget* parent) : QDialog(parent) {
        setWindowTitle(QStringLiteral("Comparison"));
        setAttribute(Qt::WA_DeleteOnClose);
        table_ = new QTableWidget(static_cast<int>(TableColumnCount) - 1,
                                  static_cast<int>(rows.size()), this);
        table_->setAccessibleName(QStringLiteral("Comparison"));
        table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        QStringList names;
        for (const TTableRow& row : rows) {
            names.push_back(Utf8(row.Values[0]));
        }
        table_->setHorizontalHeaderLabels(names);
        QStringList headings;
        for (std::size_t column = 1; column < TableColumnCount; ++column) {
            const bool differ = std::any_of(rows.begin(), rows.end(), [&](const TTableRow& row) {
                return row.Values[column] != rows.front().Values[column];
            });
            headings.push_back((differ ? QStringLiteral("\u2260 ") : QStringLiteral("   ")) +
                               Heading(column));
            differs_.push_back(differ);
            for (std::size_t type = 0; type < rows.size(); ++type) {
                auto* item = new QTableWidgetItem(Utf8(rows[type].Cell(column)));
                QFont font = item->font();
                font.setBold(differ);
                item->setFont(font);
                table_->setItem(static_cast<int>(column) - 1, static_cast<int>(type), item);
            }
        }
        table_->setVerticalHeaderLabels(headings);
        table_->resizeColumnsToContents();
        table_->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(table_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
            QMenu menu(this);
            menu.addAction(QStringLiteral("Copy"), this, [this] { Copy(); });
            menu.addSeparator();
            menu.addAction(QStringLiteral("Print\u2026"), this, [this] { Print(); });
            menu.addAction(QStringLiteral("Save as PDF\u2026"), this, [this] { SaveAsPdf(); });
            menu.exec(table_->viewport()->mapToGlobal(at));
        });
        auto* copy = new QShortcut(QKeySequence::Copy, table_);
        connect(copy, &QShortcut::activated, this, [this] { Copy(); });
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(table_);
        resize(std::min(1000, 220 + 160 * static_cast<int>(rows.size())), 560);
    }

    // Tab-separated, a line a row: a spreadsheet pastes it as cells.
    QString Text() const {
        QString text = QStringLiteral("Property");
        for (int type = 0; type < table_->columnCount(); ++type) {
            text += '\t' + table_->horizontalHeaderItem(type)->text();
        }
        text += '\n';
        for (int row = 0; row < table_->rowCount(); ++row) {
            text += (differs_[static_cast<std::size_t>(row)] ? QStringLiteral("* ") : QString()) +
                    Heading(static_cast<std::size_t>(row) + 1);
            for (int type = 0; type < table_->columnCount(); ++type) {
                text += '\t' + table_->item(row, type)->text();
            }
            text += '\n';
        }
        return text;
    }

private:
    void Copy() { QGuiApplication::clipboard()->setText(Text()); }

    QString Html() const {
        QString html = QStringLiteral(
            "<table border='1' cellspacing='0' cellpadding='3'><tr><th>Property</th>");
        for (int type = 0; type < table_->columnCount(); ++type) {
            html += "<th>" + table_->horizontalHeaderItem(type)->text().toHtmlEscaped() + "</th>";
        }
        html += "</tr>";
        for (int row = 0; row < table_->rowCount(); ++row) {
            const bool differ = differs_[static_cast<std::size_t>(row)];
            html += QStringLiteral("<tr><td>") +
                    (differ ? QStringLiteral("\u2260 <b>") : QString()) +
                    Heading(static_cast<std::size_t>(row) + 1).toHtmlEscaped() +
                    (differ ? QStringLiteral("</b>") : QString()) + "</td>";
            for (int type = 0; type < table_->columnCount(); ++type) {
                const QString cell = table_->item(row, type)->text().toHtmlEscaped();
                html += "<td>" + (differ ? "<b>" + cell + "</b>" : cell) + "</td>";
            }
            html += "</tr>";
        }
        return html + "</table>";
    }

    // Landscape; up to six types fit one page.
    void PrintTo(QPrinter& printer) const {
        printer.setPageOrientation(QPageLayout::Landscape);
        QTextDocument document;
        document.setHtml(Html());
        document.print(&printer);
    }

    void Print() {
        QPrinter printer;
        printer.setPageOrientation(QPageLayout::Landscape);
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() == QDialog::Accepted) {
            PrintTo(printer);
        }
    }

    void SaveAsPdf() {
        const QString file = QFileDialog::getSaveFileName(
            this, QStringLiteral("Save as PDF"), InDocuments(QStringLiteral("Comparison.pdf")),
            QStringLiteral("PDF (*.pdf)"));
        if (file.isEmpty()) {
            return;
        }
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        PrintTo(printer);
    }

    QTableWidget* table_;
    std::vector<bool> differs_;
};

}  // namespace

TTypesTableWindow::TTypesTableWindow(const TCatalogue& catalogue, QWidget* parent)
    : QWidget(parent, Qt::Window), catalogue_(catalogue) {
    setObjectName(QStringLiteral("TypesTableWindow"));
    setWindowTitle(QStringLiteral("Table of types"));
    model_ = new TTypesTableModel(catalogue_, this);
    table_ = new QTableView(this);
    table_->setAccessibleName(QStringLiteral("Types table"));
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setSectionsMovable(true);
    table_->verticalHeader()->setVisible(false);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);

    shown_ = new QLabel(this);
    sortBy_ = new QComboBox(this);
    for (std::size_t column = 0; column < TableColumnCount; ++column) {
        sortBy_->addItem(Heading(column));
    }
    sortBy_->setAccessibleName(QStringLiteral("Sort by"));
    auto* sortLabel = new QLabel(QStringLiteral("&Sort by:"), this);
    sortLabel->setBuddy(sortBy_);
    descending_ = new QCheckBox(QStringLiteral("&Descending"), this);
    auto* compare = new QPushButton(QStringLiteral("Co&mpare"), this);
    compare->setToolTip(QStringLiteral("The chosen rows side by side (Ctrl+D)"));
    auto* clearAll = new QPushButton(QStringLiteral("C&lear all"), this);
    auto* saveCsv = new QPushButton(QStringLiteral("Save shown as CS&V\u2026"), this);
    saveCsv->setToolTip(QStringLiteral("The rows shown, in their order, as ktl dump writes them"));

    auto* bar = new QHBoxLayout;
    bar->addWidget(shown_);
    bar->addStretch();
    bar->addWidget(sortLabel);
    bar->addWidget(sortBy_);
    bar->addWidget(descending_);
    // What is done with the rows, below them.
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    actions->addWidget(compare);
    actions->addWidget(saveCsv);
    actions->addWidget(clearAll);
    auto* right = new QVBoxLayout;
    right->addLayout(bar);
    right->addWidget(table_);
    right->addLayout(actions);

    // The size and columns of the last time, and its order.
    QSettings settings = ProgramSettings();
    // At first as large as fits a small screen.
    const QRect screen = this->screen() != nullptr ? this->screen()->availableGeometry() : QRect();
    resize(screen.isEmpty() ? 1100 : std::min(1100, screen.width() - 40),
           screen.isEmpty() ? 640 : std::min(640, screen.height() - 60));
    restoreGeometry(settings.value(QStringLiteral("table/geometry")).toByteArray());
    QHeaderView* header = table_->horizontalHeader();
    const bool restored =
        header->restoreState(settings.value(QStringLiteral("table/columns")).toByteArray());
    int sortColumn = header->sortIndicatorSection();
    Qt::SortOrder sortOrder = header->sortIndicatorOrder();
    if (!restored || sortColumn < 0 || sortColumn >= static_cast<int>(TableColumnCount)) {
        sortColumn = 0;  // at first by name, A to Z
        sortOrder = Qt::AscendingOrder;
    }
    sortBy_->setCurrentIndex(sortColumn);
    descending_->setChecked(sortOrder == Qt::DescendingOrder);

    // The whole catalogue, read once into memory and listed: the values and
    // ranges the filters offer, and the first rows. Every later listing is
    // made from what was read.
    TTableListing all;
    Guarded([&] {
        indexState_ = StateOf(catalogue_);
        index_.emplace(catalogue_);
        all = index_->List(
            {}, TTableSort{static_cast<std::size_t>(sortColumn), sortOrder == Qt::DescendingOrder});
    });
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(MakeFilters());
    OfferValues(all);
    scroll->setWidgetResizable(true);
    scroll->setMinimumWidth(scroll->widget()->sizeHint().width() + 24);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(scroll);
    layout->addLayout(right, 1);

    model_->Show(std::move(all));
    ShowCounts();
    // Listed in this order already: the header's first sort asks for nothing.
    header->setSortIndicator(sortColumn, sortOrder);
    table_->setSortingEnabled(true);
    // A header's click and the keyboard's choices order the same way.
    model_->OnSort = [this](int column, Qt::SortOrder order) {
        const bool was = updating_;
        updating_ = true;
        sortBy_->setCurrentIndex(column);
        descending_->setChecked(order == Qt::DescendingOrder);
        updating_ = was;
        Refresh();
    };
    const auto orderFromKeys = [this] {
        if (!updating_) {
            table_->horizontalHeader()->setSortIndicator(
                sortBy_->currentIndex(),
                descending_->isChecked() ? Qt::DescendingOrder : Qt::AscendingOrder);
        }
    };
    connect(sortBy_, &QComboBox::currentIndexChanged, this, orderFromKeys);
    connect(descending_, &QCheckBox::toggled, this, orderFromKeys);
    connect(compare, &QPushButton::clicked, this, [this] { CompareChosen(); });
    auto* compareKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), this);
    connect(compareKey, &QShortcut::activated, this, [this] { CompareChosen(); });
    connect(clearAll, &QPushButton::clicked, this, [this] { ClearAll(); });
    connect(saveCsv, &QPushButton::clicked, this, [this] { AskAndSaveShownAsCsv(); });
    table_->setFocus();
}

TTypesTableWindow::~TTypesTableWindow() = default;

void TTypesTableWindow::closeEvent(QCloseEvent* event) {
    QSettings settings = ProgramSettings();
    settings.setValue(QStringLiteral("table/geometry"), saveGeometry());
    settings.setValue(QStringLiteral("table/columns"), table_->horizontalHeader()->saveState());
    QWidget::closeEvent(event);
}

QWidget* TTypesTableWindow::MakeFilters() {
    auto* panel = new QWidget;
    auto* layout = new QGridLayout(panel);
    int line = 0;
    const auto clearButton = [&](const QString& heading) {
        auto* clear = new QPushButton(QStringLiteral("Clear"), panel);
        clear->setAccessibleName(QStringLiteral("Clear ") + heading);
        return clear;
    };
    findType_ = new QLineEdit(panel);
    findType_->setAccessibleName(QStringLiteral("Find type"));
    auto* findLabel = new QLabel(QStringLiteral("&Find type:"), panel);
    findLabel->setBuddy(findType_);
    auto* clearFind = clearButton(QStringLiteral("Find type"));
    layout->addWidget(findLabel, line, 0);
    layout->addWidget(findType_, line, 1, 1, 2);
    layout->addWidget(clearFind, line++, 3);
    connect(findType_, &QLineEdit::textChanged, this, [this] { Refresh(); });
    connect(clearFind, &QPushButton::clicked, findType_, &QLineEdit::clear);
    for (std::size_t column = 1; column < TableColumnCount; ++column) {
        const QString heading = Heading(column);
        auto* label = new QLabel(heading + ':', panel);
        if (TableColumns[column].Kind == TColumnKind::Number) {
            TNumberFilter& filter = numbers_[column];
            filter.From = new QLineEdit(panel);
            filter.To = new QLineEdit(panel);
            filter.From->setAccessibleName(heading + QStringLiteral(" from"));
            filter.To->setAccessibleName(heading + QStringLiteral(" to"));
            label->setBuddy(filter.From);
            auto* clear = clearButton(heading);
            layout->addWidget(label, line, 0);
            layout->addWidget(filter.From, line, 1);
            layout->addWidget(filter.To, line, 2);
            layout->addWidget(clear, line++, 3);
            for (QLineEdit* edit : {filter.From, filter.To}) {
                edit->setMaximumWidth(90);
                connect(edit, &QLineEdit::textChanged, this, [this] { Refresh(); });
            }
            connect(clear, &QPushButton::clicked, this, [this, &filter] {
                updating_ = true;
                filter.From->clear();
                filter.To->clear();
                updating_ = false;
                Refresh();
            });
            continue;
        }
        auto* list = new QListWidget(panel);
        list->setAccessibleName(heading);
        list->setSelectionMode(QAbstractItemView::NoSelection);
        texts_[column] = list;
        label->setBuddy(list);
        auto* clear = clearButton(heading);
        layout->addWidget(label, line, 0, Qt::AlignTop);
        layout->addWidget(list, line, 1, 1, 2);
        layout->addWidget(clear, line++, 3, Qt::AlignTop);
        connect(list, &QListWidget::itemChanged, this, [this] {
            if (!updating_) {
                Refresh();
            }
        });
        connect(clear, &QPushButton::clicked, this, [this, list] {
            updating_ = true;
            for (int row = 0; row < list->count(); ++row) {
                list->item(row)->setCheckState(Qt::Unchecked);
            }
            updating_ = false;
            Refresh();
        });
    }
    layout->setRowStretch(line, 1);
    return panel;
}

TTableFilter TTypesTableWindow::FilterOfControls() const {
    TTableFilter filter;
    if (!findType_->text().isEmpty()) {
        filter.Columns[0].Contains.push_back(FoldedCase(findType_->text().toStdString()));
    }
    for (std::size_t column = 1; column < TableColumnCount; ++column) {
        TColumnFilter& given = filter.Columns[column];
        if (numbers_[column].From != nullptr) {
            // A bound that is no number narrows nothing; the field says so.
            for (auto [edit, bound] : {std::pair{numbers_[column].From, &given.From},
                                       std::pair{numbers_[column].To, &given.To}}) {
                const std::optional<double> number = DecimalOf(edit->text().toStdString());
                *bound = number;
                edit->setToolTip(!edit->text().isEmpty() && !number ? QStringLiteral("Not a number")
                                                                    : QString());
            }
        }
        if (QListWidget* list = texts_[column]) {
            for (int row = 0; row < list->count(); ++row) {
                if (list->item(row)->checkState() == Qt::Checked) {
                    given.AnyOf.push_back(
                        FoldedCase(list->item(row)->data(Qt::UserRole).toString().toStdString()));
                }
            }
        }
    }
    return filter;
}

void TTypesTableWindow::Refresh() {
    if (updating_) {
        return;
    }
    Guarded([this] {
        const TTableSort sort{static_cast<std::size_t>(std::max(0, sortBy_->currentIndex())),
                              descending_->isChecked()};
        ReadAgainIfChanged();
        model_->Show(index_->List(FilterOfControls(), sort));
        ShowCounts();
    });
}

void TTypesTableWindow::OfferValues(const TTableListing& all) {
    const bool was = updating_;
    updating_ = true;
    for (std::size_t column = 1; column < TableColumnCount; ++column) {
        if (TNumberFilter& filter = numbers_[column]; filter.From != nullptr) {
            const std::optional<TNumberRange> range = all.Ranges[column];
            filter.From->setPlaceholderText(range ? NumberText(range->Least) : QString());
            filter.To->setPlaceholderText(range ? NumberText(range->Most) : QString());
        }
        QListWidget* list = texts_[column];
        if (list == nullptr) {
            continue;
        }
        // The values the catalogue holds; a value chosen that it no longer
        // holds stays, chosen, after them, so that the filter is the same.
        std::vector<QString> chosen;
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->checkState() == Qt::Checked) {
                chosen.push_back(list->item(row)->data(Qt::UserRole).toString());
            }
        }
        std::vector<QString> values;
        for (const TValueCount& value : all.Counts[column]) {
            values.push_back(Utf8(value.Value));
        }
        for (const QString& value : chosen) {
            if (std::find(values.begin(), values.end(), value) == values.end()) {
                values.push_back(value);
            }
        }
        const int current = list->currentRow();
        list->clear();
        for (const QString& value : values) {
            auto* item = new QListWidgetItem(list);
            item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            const bool isChosen = std::find(chosen.begin(), chosen.end(), value) != chosen.end();
            item->setCheckState(isChosen ? Qt::Checked : Qt::Unchecked);
            item->setData(Qt::UserRole, value);
        }
        list->setCurrentRow(std::min(current, list->count() - 1));
        const int rows = std::min<int>(5, std::max<int>(1, list->count()));
        list->setFixedHeight(rows * (list->fontMetrics().height() + 4) + 6);
    }
    updating_ = was;
}

void TTypesTableWindow::ReadAgainIfChanged() {
    const TCatalogueState now = StateOf(catalogue_);
    if (index_ && now == indexState_) {
        return;
    }
    // The old one goes first: two at once would double the memory. Where
    // the new one cannot be read, none is left, and the next call reads.
    index_.reset();
    indexState_ = now;
    index_.emplace(catalogue_);
    OfferValues(index_->List({}, std::nullopt));
}

void TTypesTableWindow::Follow() {
    // Not asked for: a catalogue that cannot be read now says so at the
    // user's next change, and the table stays as it was until then.
    try {
        ReadAgainIfChanged();
    } catch (...) {
        return;
    }
    Refresh();
}

void TTypesTableWindow::ShowCounts() {
    const TTableListing& listing = model_->Listing();
    shown_->setText(
        QStringLiteral("%1 of %2 types").arg(listing.Records.size()).arg(listing.Total));
    updating_ = true;
    for (std::size_t column = 1; column < TableColumnCount; ++column) {
        QListWidget* list = texts_[column];
        if (list == nullptr) {
            continue;
        }
        for (int row = 0; row < list->count(); ++row) {
            QListWidgetItem* item = list->item(row);
            const std::string value = item->data(Qt::UserRole).toString().toStdString();
            const auto found =
                std::find_if(listing.Counts[column].begin(), listing.Counts[column].end(),
                             [&](const TValueCount& count) { return count.Value == value; });
            const std::size_t count = found == listing.Counts[column].end() ? 0 : found->Count;
            const QString shown = value.empty() ? QStringLiteral("(empty)") : Utf8(value);
            item->setText(QStringLiteral("%1 (%2)").arg(shown).arg(count));
        }
    }
    updating_ = false;
}

void TTypesTableWindow::ClearAll() {
    updating_ = true;
    findType_->clear();
    for (std::size_t column = 1; column < TableColumnCount; ++column) {
        if (numbers_[column].From != nullptr) {
            numbers_[column].From->clear();
            numbers_[column].To->clear();
        }
        if (QListWidget* list = texts_[column]) {
            for (int row = 0; row < list->count(); ++row) {
                list->item(row)->setCheckState(Qt::Unchecked);
            }
        }
    }
    updating_ = false;
    Refresh();
}

void TTypesTableWindow::CompareChosen() {
    Guarded([this] {
        std::vector<int> chosen;
        for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
            chosen.push_back(index.row());
        }
        std::sort(chosen.begin(), chosen.end());
        if (chosen.size() < 2) {
            QMessageBox::information(this, windowTitle(),
                                     QStringLiteral("Choose two types or more to compare: "
                                                    "Ctrl+click or Shift+arrows."));
            return;
        }
        std::vector<TTableRow> rows;
        for (const int row : chosen) {
            if (std::optional<TTableRow> shown = model_->RowAt(row)) {
                rows.push_back(std::move(*shown));
            }
        }
        auto* comparison = new TComparison(rows, this);
        comparison->show();
    });
}

void TTypesTableWindow::SaveShownAsCsv(const std::string& file, const TCsvStyle& style) {
    TAtomicFile out(file);
    std::string text;
    AppendCsvHeader(text, style);
    // A run of records at a time, read as the file holds them now.
    constexpr std::size_t Run = 4096;
    const std::vector<std::uint32_t>& shown = model_->Listing().Records;
    for (std::size_t first = 0; first < shown.size(); first += Run) {
        const std::vector<std::uint32_t> run(
            shown.begin() + static_cast<std::ptrdiff_t>(first),
            shown.begin() + static_cast<std::ptrdiff_t>(std::min(shown.size(), first + Run)));
        for (const std::optional<TPanelType>& type : ReadTypesAt(catalogue_, run)) {
            if (!type) {
                throw std::runtime_error(catalogue_.FileName +
                                         " changed while it was written out; " + file +
                                         " was not written");
            }
            try {
                AppendCsvRecord(text, *type, style);
            } catch (const std::invalid_argument& unwritable) {
                throw std::runtime_error(file + ": " + type->Name + ", " + unwritable.what() +
                                         "; it was not written");
            }
        }
        out.Append(text);
        text.clear();
    }
    out.Commit();
}

void TTypesTableWindow::AskAndSaveShownAsCsv() {
    Guarded([this] {
        const QString plain = QStringLiteral("CSV, comma-separated, UTF-8 (*.csv)");
        const QString spreadsheet =
            QStringLiteral("CSV for a spreadsheet, semicolon-separated, Windows-1250 (*.csv)");
        QString chosen = plain;
        const QString file = QFileDialog::getSaveFileName(
            this, QStringLiteral("Save shown as CSV"), InDocuments(QStringLiteral("Types.csv")),
            plain + QStringLiteral(";;") + spreadsheet, &chosen);
        if (file.isEmpty()) {
            return;
        }
        SaveShownAsCsv(file.toStdString(), chosen == spreadsheet
                                               ? TCsvStyle{';', TCsvEncoding::Windows1250}
                                               : TCsvStyle{',', TCsvEncoding::Utf8});
    });
}

void TTypesTableWindow::Guarded(const std::function<void()>& action) noexcept {
    try {
        action();
    } catch (const std::exception& failure) {
        ShowMessageBox(this, QStringLiteral("Katalog panelov"), QString::fromUtf8(failure.what()));
    } catch (...) {
        ShowMessageBox(this, QStringLiteral("Katalog panelov"),
                       QStringLiteral("Unexpected failure"));
    }
}

}  // namespace katalog::window
