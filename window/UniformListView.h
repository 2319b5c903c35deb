// A list view whose rows all have the height of the first: where a row
// lies is worked out from its number, so the view holds nothing for each
// row and shows a list of any length at once, with no layout pass over it.
// It scrolls a whole row at a time, as a list box does; a row wider than
// the view is cut at its right edge.
#pragma once

#include <QListView>

namespace katalog::window {

class TUniformListView : public QListView {
public:
    explicit TUniformListView(QWidget* parent = nullptr);

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void doItemsLayout() override;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    // A screen reader hears of the row by its number.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

private:
    int Rows() const;
    int RowHeight() const;
    // The first row shown: the scroll bar's value.
    int TopRow() const;
    // How many rows the view shows whole, at least one.
    int WholeRowsShown() const;
    // The row at a height in the view, which may lie past the last row.
    int RowAt(int y) const;

    mutable int rowHeight_ = 0;  // 0 until known, again after a font or style change
};

}  // namespace katalog::window
