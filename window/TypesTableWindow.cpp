#include "TypesTableWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include "ComparisonDialog.h"
#include "Controls.h"
#include "Dropping.h"
#include "MessagePane.h"
#include "Places.h"
#include "SheetPane.h"
#include "TableFilters.h"
#include "TypesTableModel.h"

namespace katalog::window {
namespace {

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The header's sort arrow as the page has it, and most tables: up for
// ascending, down for descending. Qt's header asks its style for the
// other way round.
class THeaderArrows : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_IndicatorHeaderArrow) {
            if (const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option)) {
                QStyleOptionHeader turned(*header);
                turned.sortIndicator = SortArrowOf(widget);
                QProxyStyle::drawPrimitive(element, &turned, painter, widget);
                return;
            }
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

private:
    static QStyleOptionHeader::SortIndicator SortArrowOf(const QWidget* widget) {
        const auto* header = qobject_cast<const QHeaderView*>(widget);
        return SortArrowFor(header != nullptr ? header->sortIndicatorOrder() : Qt::AscendingOrder);
    }
};

}  // namespace

QStyleOptionHeader::SortIndicator SortArrowFor(Qt::SortOrder order) {
    return order == Qt::DescendingOrder ? QStyleOptionHeader::SortDown : QStyleOptionHeader::SortUp;
}

TTypesTableWindow::TTypesTableWindow(const TCatalogue& catalogue, QWidget* parent)
    : QWidget(parent, Qt::Window), catalogue_(catalogue) {
    setObjectName(QStringLiteral("TypesTableWindow"));
    setWindowTitle(tr("Table of types"));
    model_ = new TTypesTableModel(this);
    reading_ = new TTableReading(this);
    table_ = new QTableView(this);
    table_->setAccessibleName(tr("Types table"));
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setSectionsMovable(true);
    auto* arrows = new THeaderArrows;
    arrows->setParent(this);
    table_->horizontalHeader()->setStyle(arrows);
    table_->verticalHeader()->setVisible(false);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    QWidget* sortBar = MakeSortBar();
    RestoreOrder();
    // A large catalogue's read begins as soon as its order is known: the
    // rest of the window, its filters first, is made while its first rows
    // are found.
    BeginReadingBehind();
    filters_ = new TTableFilters(this);
    filters_->Offer(types_);
    sheet_ = new TSheetPane(this);

    auto* rows = new QWidget(this);
    auto* middle = new QVBoxLayout(rows);
    middle->setContentsMargins(0, 0, 0, 0);
    middle->addWidget(sortBar);
    middle->addWidget(table_);
    middle->addLayout(MakeActions());
    filtersArea_ = new QScrollArea(this);
    filtersArea_->setWidget(filters_);
    filtersArea_->setWidgetResizable(true);
    // Beside the rows, the current row's sheet and its message.
    message_ = new TMessagePane(this);
    sheet_->Message = [this] { return message_->Message(); };
    auto* current = new QWidget(this);
    auto* currentLayout = new QVBoxLayout(current);
    currentLayout->addWidget(sheet_);
    currentLayout->addWidget(message_);
    auto* pane = new QScrollArea(this);
    pane->setWidget(current);
    pane->setWidgetResizable(true);
    splitter_ = new QSplitter(this);
    splitter_->addWidget(rows);
    splitter_->addWidget(pane);
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    splitter_->setChildrenCollapsible(false);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(filtersArea_);
    layout->addWidget(splitter_, 1);

    RestoreSizes();
    // The whole catalogue, read once into memory: the values and ranges
    // the filters offer, and the first rows. Every later listing is made
    // from what was read, until the file changes.
    Refresh();
    filtersArea_->setMinimumWidth(filters_->sizeHint().width() + 24);
    ConnectSorting();
    filters_->OnChanged = [this] { Refresh(); };
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ShowCurrent(); });
    connect(table_, &QAbstractItemView::activated, this,
            [this](const QModelIndex& index) { ShowInMainWindow(index); });
    table_->setFocus();
    setAcceptDrops(true);
}

TTypesTableWindow::~TTypesTableWindow() = default;

QWidget* TTypesTableWindow::MakeSortBar() {
    auto* bar = new QWidget(this);
    shown_ = new QLabel(bar);
    sortBy_ = new QComboBox(bar);
    for (const TProperty& property : Properties) {
        sortBy_->addItem(Utf8(property.Heading));
    }
    sortBy_->setAccessibleName(tr("Sort by"));
    auto* sortLabel = new QLabel(tr("&Sort by:"), bar);
    sortLabel->setBuddy(sortBy_);
    descending_ = new QCheckBox(tr("D&escending"), bar);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(shown_);
    layout->addStretch();
    layout->addWidget(sortLabel);
    layout->addWidget(sortBy_);
    layout->addWidget(descending_);
    return bar;
}

// What is done with the rows, below them.
QLayout* TTypesTableWindow::MakeActions() {
    auto* compare = new QPushButton(tr("Co&mpare"), this);
    compare->setToolTip(tr("The chosen rows side by side (Ctrl+D)"));
    auto* clearAll = new QPushButton(tr("C&lear all"), this);
    auto* saveCsv = new QPushButton(tr("Save shown as CS&V…"), this);
    saveCsv->setToolTip(tr("The rows shown, in their order, as ktl dump writes them"));
    connect(compare, &QPushButton::clicked, this, [this] { CompareChosen(); });
    auto* compareKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), this);
    connect(compareKey, &QShortcut::activated, this, [this] { CompareChosen(); });
    connect(clearAll, &QPushButton::clicked, this, [this] { filters_->ClearAll(); });
    connect(saveCsv, &QPushButton::clicked, this, [this] { AskAndSaveShownAsCsv(); });
    said_ = new QLabel(this);
    said_->setWordWrap(true);
    auto* actions = new QHBoxLayout;
    actions->addWidget(said_, 1);
    actions->addWidget(compare);
    actions->addWidget(saveCsv);
    actions->addWidget(clearAll);
    return actions;
}

// The columns of the last time, and its order.
void TTypesTableWindow::RestoreOrder() {
    QHeaderView* header = table_->horizontalHeader();
    const bool restored = header->restoreState(
        ProgramSettings().value(QStringLiteral("table/columns")).toByteArray());
    int sortColumn = header->sortIndicatorSection();
    Qt::SortOrder sortOrder = header->sortIndicatorOrder();
    if (!restored || sortColumn < 0 || sortColumn >= static_cast<int>(TableColumnCount)) {
        sortColumn = 0;  // at first by name, A to Z
        sortOrder = Qt::AscendingOrder;
    }
    sortBy_->setCurrentIndex(sortColumn);
    descending_->setChecked(sortOrder == Qt::DescendingOrder);
}

// The size of the last time, and how the rows and the sheet shared it.
void TTypesTableWindow::RestoreSizes() {
    QSettings settings = ProgramSettings();
    // At first as large as fits a small screen.
    const QRect screen = this->screen() != nullptr ? this->screen()->availableGeometry() : QRect();
    resize(screen.isEmpty() ? 1280 : std::min(1280, screen.width() - 40),
           screen.isEmpty() ? 640 : std::min(640, screen.height() - 60));
    restoreGeometry(settings.value(QStringLiteral("table/geometry")).toByteArray());
    splitterDivided_ =
        splitter_->restoreState(settings.value(QStringLiteral("table/splitter")).toByteArray());
}

// A header's click and the keyboard's choices order the same way.
void TTypesTableWindow::ConnectSorting() {
    QHeaderView* header = table_->horizontalHeader();
    // Listed in this order already: the header's first sort asks for nothing.
    header->setSortIndicator(sortBy_->currentIndex(),
                             descending_->isChecked() ? Qt::DescendingOrder : Qt::AscendingOrder);
    table_->setSortingEnabled(true);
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
}

// The sheet beside the rows where the window is wide enough for both,
// as wide as its contents (a longer value wraps), the rows the rest; else
// below them. Within one way, the room is as the user divided it.
void TTypesTableWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const auto* pane = static_cast<const QScrollArea*>(splitter_->widget(1));
    const int sheet = sheet_->minimumSizeHint().width() +
                      pane->verticalScrollBar()->sizeHint().width() + 2 * pane->frameWidth();
    // The room the rows need, of each of their parts as it is now: the
    // layout's own measure of them lags behind until it is shown.
    const QLayout* parts = splitter_->widget(0)->layout();
    int rows = 0;
    for (int part = 0; part < parts->count(); ++part) {
        QLayoutItem* item = parts->itemAt(part);
        rows = std::max(rows, item->widget() != nullptr ? item->widget()->minimumSizeHint().width()
                                                        : item->minimumSize().width());
    }
    const int across = splitter_->width() - splitter_->handleWidth();
    const Qt::Orientation fits = rows + sheet <= across ? Qt::Horizontal : Qt::Vertical;
    if (splitterDivided_ && fits == splitter_->orientation()) {
        return;
    }
    splitterDivided_ = true;
    splitter_->setOrientation(fits);
    if (fits == Qt::Horizontal) {
        splitter_->setSizes({across - sheet, sheet});
    } else {
        const int down = splitter_->height() - splitter_->handleWidth();
        splitter_->setSizes({down - down / 3, down / 3});
    }
}

void TTypesTableWindow::closeEvent(QCloseEvent* event) {
    QSettings settings = ProgramSettings();
    settings.setValue(QStringLiteral("table/geometry"), saveGeometry());
    settings.setValue(QStringLiteral("table/columns"), table_->horizontalHeader()->saveState());
    settings.setValue(QStringLiteral("table/splitter"), splitter_->saveState());
    QWidget::closeEvent(event);
}

void TTypesTableWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (DroppedFile(event->mimeData())) {
        event->acceptProposedAction();
    }
}

void TTypesTableWindow::dropEvent(QDropEvent* event) {
    const std::optional<QString> file = DroppedFile(event->mimeData());
    if (file && OpenDropped) {
        event->acceptProposedAction();
        OpenDropped(*file);
    }
}

TTableSort TTypesTableWindow::Sort() const {
    return {static_cast<std::size_t>(std::max(0, sortBy_->currentIndex())),
            descending_->isChecked()};
}

void TTypesTableWindow::ShowInMainWindow(const QModelIndex& index) {
    if (!index.isValid() || !ShowInWindow) {
        return;
    }
    const std::string name(model_->Table()->Name(model_->RecordAt(index.row())));
    const bool shown = ShowInWindow(name);
    said_->setText(shown
                       ? QString()
                       : tr("%1 is not in the main window's list: its choices there leave it out.")
                             .arg(Utf8(name)));
}

void TTypesTableWindow::CompareChosen() {
    Guarded([this] {
        std::vector<std::size_t> records;
        for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
            records.push_back(static_cast<std::size_t>(index.row()));
        }
        std::sort(records.begin(), records.end());
        if (records.size() < 2) {
            QMessageBox::information(
                this, windowTitle(),
                tr("Choose two types or more to compare: Ctrl+click or Shift+arrows."));
            return;
        }
        // The rows as shown, from the table they were listed from.
        for (std::size_t& row : records) {
            row = model_->RecordAt(static_cast<int>(row));
        }
        auto* comparison = new TComparisonDialog(CompareTypes(*model_->Table(), records), this);
        comparison->show();
    });
}

void TTypesTableWindow::Guarded(const std::function<void()>& action) noexcept {
    try {
        action();
    } catch (const std::exception& failure) {
        ShowMessageBox(this, QStringLiteral("Katalog panelov"), QString::fromUtf8(failure.what()));
    } catch (...) {
        ShowMessageBox(this, QStringLiteral("Katalog panelov"), tr("Unexpected failure"));
    }
}

}  // namespace katalog::window
