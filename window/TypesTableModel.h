// The table of types as a model for a view: a row per record a listing of
// the table in memory shows, a column per property. Its rows and their
// cells come from the one table it holds with the listing, so that what a
// view shows, compares and saves are the same rows.
#pragma once

#include <QAbstractTableModel>
#include <functional>
#include <memory>

#include "TypeTable.h"

namespace katalog::window {

class TTypesTableModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // What the table shows from now on: a listing of the table given.
    void Show(std::shared_ptr<const TTypeTable> table, TTableListing listing);
    // No rows, and the table they came from let go.
    void Clear();
    // The table the rows come from; none before the first listing.
    const TTypeTable* Table() const { return table_.get(); }
    const TTableListing& Listing() const { return listing_; }
    // The record a row shows.
    std::size_t RecordAt(int row) const { return listing_.Records[static_cast<std::size_t>(row)]; }

    // A view's header asks for an order: the window lists again in it.
    std::function<void(int column, Qt::SortOrder order)> OnSort;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    std::shared_ptr<const TTypeTable> table_;
    TTableListing listing_;
};

}  // namespace katalog::window
