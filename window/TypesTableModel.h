// The table of types as a model for a view: a row per record the table's
// listing shows, a column per property. It holds the records' numbers only
// and reads the rows a view asks for from the file, a page at a time.
#pragma once

#include <QAbstractTableModel>
#include <functional>
#include <optional>
#include <vector>

#include "TypeTable.h"

namespace katalog::window {

class TTypesTableModel : public QAbstractTableModel {
public:
    TTypesTableModel(const TCatalogue& catalogue, QObject* parent);

    // What the table shows from now on.
    void Show(TTableListing listing);
    const TTableListing& Listing() const { return listing_; }
    // The row's record as the file holds it now; none where it is gone.
    std::optional<TTableRow> RowAt(int row) const;

    // A view's header asks for an order: the window lists again in it.
    std::function<void(int column, Qt::SortOrder order)> OnSort;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    static constexpr int PageRows = 64;
    void ReadPage(int page) const;

    const TCatalogue& catalogue_;
    TTableListing listing_;
    mutable int page_ = -1;
    mutable std::vector<std::optional<TTableRow>> rows_;
};

}  // namespace katalog::window
