/*
 * Shows a list by arithmetic on row numbers instead of a stored position for each item. The scroll
 * bar's value is the number of the first row shown, and RowHeight() gives the one height measured.
 * RowAt() turns a height in the view into a row and visualRect() turns a row into a rectangle;
 * painting, hit testing and selecting are built on these two. updateGeometries() sets the scroll
 * bar's range in rows, so it has to run again when the number of rows, the view's size or the row
 * height changes.
 */
#include "UniformListView.h"

#include <QAccessible>
#include <QCursor>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <algorithm>

namespace katalog::window {

TUniformListView::TUniformListView(QWidget* parent) : QListView(parent) {
    setUniformItemSizes(true);
    setVerticalScrollMode(ScrollPerItem);
    // visualRect() is as wide as the viewport and horizontalOffset() stays 0, so there is nothing
    // to scroll to sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

int TUniformListView::Rows() const {
    return model() == nullptr ? 0 : model()->rowCount(rootIndex());
}

// Measured from the first row on first use and then kept. It is at least 1, because other methods
// divide by it. The font's height given for an empty list is not kept, so the first real row is
// still measured.
int TUniformListView::RowHeight() const {
    if (rowHeight_ == 0) {
        if (Rows() == 0) {
            return std::max(1, fontMetrics().height());  // until there is a row to measure
        }
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QModelIndex first = model()->index(0, 0, rootIndex());
        rowHeight_ = std::max(1, itemDelegateForIndex(first)->sizeHint(option, first).height());
    }
    return rowHeight_;
}

int TUniformListView::TopRow() const { return verticalScrollBar()->value(); }

int TUniformListView::WholeRowsShown() const {
    return std::max(1, viewport()->height() / RowHeight());
}

// Integer division rounds towards zero, so heights above the view are rounded away from it: with
// rows of 20, y = -1 and y = -20 give one row above the top, y = -21 gives two. Plain division
// would take y = -1 for the top row. The result may be negative or past the last row; callers
// check or clip it.
int TUniformListView::RowAt(int y) const {
    const int height = RowHeight();
    const int rows = y >= 0 ? y / height : -((-y + height - 1) / height);
    return TopRow() + rows;
}

QRect TUniformListView::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.parent() != rootIndex() || index.row() >= Rows()) {
        return {};
    }
    // Multiplied as long long, since a row number far down a long list times the height can pass
    // what an int holds.
    const long long top = static_cast<long long>(index.row() - TopRow()) * RowHeight();
    // Rows far above or below the view: a rectangle outside it that an int holds.
    const int y = static_cast<int>(std::clamp<long long>(top, -(1 << 30), 1 << 30));
    return {0, y, viewport()->width(), RowHeight()};
}

void TUniformListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || index.row() >= Rows()) {
        return;
    }
    executeDelayedItemsLayout();  // the scroll bar's range as the rows are now
    const int row = index.row();
    const int shown = WholeRowsShown();
    int top = TopRow();
    switch (hint) {
        case EnsureVisible:
            if (row < top) {
                top = row;
            } else if (row >= top + shown) {
                // The least scroll that shows the row whole at the bottom: with rows 10 to 14
                // shown, row 15 makes the top 11.
                top = row - shown + 1;
            }
            break;
        case PositionAtTop:
            top = row;
            break;
        case PositionAtBottom:
            top = row - shown + 1;
            break;
        case PositionAtCenter:
            // With 5 rows shown, row 20 makes the top 18, leaving two rows on either side.
            top = row - shown / 2;
            break;
    }
    verticalScrollBar()->setValue(top);  // the scroll bar keeps it in its range
}

// The empty space below the last row belongs to no item, so a point there gives an invalid index.
QModelIndex TUniformListView::indexAt(const QPoint& point) const {
    const int row = RowAt(point.y());
    if (point.x() < 0 || point.x() >= viewport()->width() || row < 0 || row >= Rows()) {
        return {};
    }
    return model()->index(row, 0, rootIndex());
}

// Calls QAbstractItemView directly, past QListView, whose own pass over the items is thereby
// skipped; the base still calls updateGeometries().
void TUniformListView::doItemsLayout() {
    // Nothing to lay out: the scroll bar follows the number of rows.
    QAbstractItemView::doItemsLayout();
}

QModelIndex TUniformListView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int rows = Rows();
    if (rows == 0) {
        return {};
    }
    const QModelIndex current = currentIndex();
    // With no current row the count starts from -1, so MoveDown lands on row 0, and MovePageDown
    // with 10 rows to a page on row 9.
    const int row = current.isValid() ? current.row() : -1;
    const int page = WholeRowsShown();
    int next = row;
    switch (action) {
        case MoveUp:
        case MovePrevious:
            next = row < 0 ? 0 : row - 1;
            break;
        case MoveDown:
        case MoveNext:
            next = row + 1;
            break;
        case MovePageUp:
            next = row - page;
            break;
        case MovePageDown:
            next = row < 0 ? page - 1 : row + page;
            break;
        case MoveHome:
            next = 0;
            break;
        case MoveEnd:
            next = rows - 1;
            break;
        case MoveLeft:
        case MoveRight:
            return current;
    }
    // A step past either end stops at that end: in 50 rows, a page of 10 down from row 45 gives
    // 55, held to 49.
    return model()->index(std::clamp(next, 0, rows - 1), 0, rootIndex());
}

int TUniformListView::horizontalOffset() const { return 0; }

// The scroll bar counts rows but an offset is in pixels: top row 7 at a height of 20 gives 140. It
// is capped so that an int holds it.
int TUniformListView::verticalOffset() const {
    const long long offset = static_cast<long long>(TopRow()) * RowHeight();
    return static_cast<int>(std::min<long long>(offset, 1 << 30));
}

void TUniformListView::setSelection(const QRect& rect,
                                    QItemSelectionModel::SelectionFlags command) {
    const int rows = Rows();
    if (selectionModel() == nullptr || rows == 0) {
        return;
    }
    // A drag upwards or to the left gives a rectangle of negative size; normalized, its top is
    // above its bottom. Only the heights are used, so whole rows are selected wherever the drag
    // lies sideways.
    const QRect normal = rect.normalized();
    const int first = RowAt(normal.top());
    const int last = RowAt(normal.bottom());
    if (last < 0 || first >= rows) {
        // The rectangle touches no row, yet the command must still be carried out: one that clears
        // first then empties the selection.
        selectionModel()->select(QItemSelection(), command);
        return;
    }
    const QItemSelection selection(model()->index(std::max(first, 0), 0, rootIndex()),
                                   model()->index(std::min(last, rows - 1), 0, rootIndex()));
    selectionModel()->select(selection, command);
}

// The rows of a range are adjacent, so the rectangles of its first and last row span it, and a
// range of any length costs two calls of visualRect(). Ends far outside the view are clamped there
// but still lie beyond it, so the part in view is right.
QRegion TUniformListView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    const QRect shown = viewport()->rect();
    for (const QItemSelectionRange& range : selection) {
        if (range.parent() != rootIndex()) {
            continue;
        }
        const QRect top = visualRect(range.topLeft());
        const QRect bottom = visualRect(range.bottomRight());
        region += top.united(bottom).intersected(shown);
    }
    return region;
}

void TUniformListView::updateGeometries() {
    const int rows = Rows();
    const int shown = WholeRowsShown();
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setPageStep(shown);
    // The last value puts the last row at the bottom: 100 rows with 10 shown give 0 to 90. Where
    // all rows fit, the range is 0 to 0.
    verticalScrollBar()->setRange(0, std::max(0, rows - shown));
    // QListView's own version is passed over, as it would set the scroll bar from its own layout
    // instead.
    QAbstractItemView::updateGeometries();
}

// The distance comes in the scroll bar's unit, rows, so it cannot be used as pixels to shift what
// is already drawn.
void TUniformListView::scrollContentsBy(int, int dy) {
    if (dy != 0) {
        viewport()->update();  // a whole row or more at a time: painted anew
    }
}

void TUniformListView::paintEvent(QPaintEvent* event) {
    const int rows = Rows();
    if (rows == 0 || itemDelegate() == nullptr) {
        return;
    }
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // One option serves all rows, so each row starts again from this state; otherwise one row's
    // selection or focus would carry over to the next.
    const QStyle::State state = option.state;
    const bool enabled = (state & QStyle::State_Enabled) != 0;
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    // Worked out from the cursor at each painting, so the highlight is right after the rows have
    // scrolled under a still mouse.
    const QModelIndex hover = viewport()->underMouse()
                                  ? indexAt(viewport()->mapFromGlobal(QCursor::pos()))
                                  : QModelIndex();
    const QRect area = event->rect();
    // Only rows that touch the area to repaint are drawn, those cut by its edges included.
    const int first = std::max(0, RowAt(area.top()));
    const int last = std::min(rows - 1, RowAt(area.bottom()));
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        option.rect = visualRect(index);
        option.state = state;
        if (selectionModel() != nullptr && selectionModel()->isSelected(index)) {
            option.state |= QStyle::State_Selected;
        }
        // In a disabled view each row keeps the disabled look, whatever its own flags say.
        // Otherwise the colour group is set both ways, since the palette carries over from the row
        // before.
        if (enabled) {
            const bool itemEnabled = (model()->flags(index) & Qt::ItemIsEnabled) != 0;
            option.state.setFlag(QStyle::State_Enabled, itemEnabled);
            option.palette.setCurrentColorGroup(itemEnabled ? QPalette::Normal
                                                            : QPalette::Disabled);
        }
        option.state.setFlag(QStyle::State_HasFocus, focus && index == current);
        option.state.setFlag(QStyle::State_MouseOver, index == hover);
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

void TUniformListView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Cleared before the base class handles the event, so that nothing it does uses the old
        // height. The layout scheduled next sets the scroll bar's range anew, as a different
        // number of rows may fit.
        rowHeight_ = 0;
        scheduleDelayedItemsLayout();
    }
    QListView::changeEvent(event);
}

namespace {

void TellScreenReaders(QWidget* view, QAccessible::Event kind, const QModelIndex& index) {
    if (QAccessible::isActive() && index.isValid()) {
        QAccessibleEvent event(view, kind);
        event.setChild(index.row());
        QAccessible::updateAccessibility(&event);
    }
}

}  // namespace

void TUniformListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // Goes past QListView, so that its own announcement is not sent besides the one below.
    QAbstractItemView::currentChanged(current, previous);
    TellScreenReaders(this, QAccessible::Focus, current);
}

void TUniformListView::selectionChanged(const QItemSelection& selected,
                                        const QItemSelection& deselected) {
    // Only the first row of each change is announced. An empty change gives an invalid index,
    // which is passed over.
    TellScreenReaders(this, QAccessible::SelectionAdd, selected.indexes().value(0));
    TellScreenReaders(this, QAccessible::SelectionRemove, deselected.indexes().value(0));
    QAbstractItemView::selectionChanged(selected, deselected);
}

}  // namespace katalog::window
