/*
 * Gives a view its rows straight from a shared table: a row number picks a record number from the
 * listing, and the column picks the property of that record. Show and Clear change table and
 * listing together, inside the row notices Qt needs. A sort reorders nothing here; it is passed to
 * OnSort, and the new order comes back as a fresh listing through Show.
 */
#include "TypesTableModel.h"

#include <QString>
#include <utility>

namespace katalog::window {
namespace {

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void TTypesTableModel::Show(std::shared_ptr<const TTypeTable> table, TTableListing listing) {
    // The old rows go and the new come, rather than a reset: a screen
    // reader's view of the table (Qt 6.4's) forgets the cells of rows
    // removed, and would keep those of a reset model.
    Clear();
    // Taken out first, so that rowCount still gives 0 when the insertion is announced. The table
    // and the rest of the listing are in place before endInsertRows, when a view may start reading
    // cells.
    std::vector<std::uint32_t> records = std::move(listing.Records);
    listing_ = std::move(listing);
    table_ = std::move(table);
    if (!records.empty()) {
        // The last row is inclusive: three records announce rows 0 to 2. An empty listing
        // announces nothing, as 0 to -1 is no range.
        beginInsertRows({}, 0, static_cast<int>(records.size()) - 1);
        listing_.Records = std::move(records);
        endInsertRows();
    }
}

void TTypesTableModel::Clear() {
    if (!listing_.Records.empty()) {
        beginRemoveRows({}, 0, rowCount() - 1);
        listing_.Records.clear();
        endRemoveRows();
    }
    listing_ = {};
    // Let go only after the rows are gone, since data reads cells through it.
    table_.reset();
}

int TTypesTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(listing_.Records.size());
}

int TTypesTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(TableColumnCount);
}

QVariant TTypesTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const auto column = static_cast<std::size_t>(index.column());
    if (role == Qt::TextAlignmentRole) {
        return Properties[column].Kind == TPropertyKind::Number
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::ToolTipRole) {
        return {};
    }
    return Utf8(table_->Cell(RecordAt(index.row()), column));
}

QVariant TTypesTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 ||
        section >= static_cast<int>(TableColumnCount) || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return Utf8(Properties[static_cast<std::size_t>(section)].Heading);
}

void TTypesTableModel::sort(int column, Qt::SortOrder order) {
    if (OnSort) {
        OnSort(column, order);
    }
}

}  // namespace katalog::window
