#include "TypesTableModel.h"

#include <QString>
#include <algorithm>
#include <exception>
#include <utility>

namespace katalog::window {
namespace {

QString Utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TTypesTableModel::TTypesTableModel(const TCatalogue& catalogue, QObject* parent)
    : QAbstractTableModel(parent), catalogue_(catalogue) {}

void TTypesTableModel::Show(TTableListing listing) {
    // The old rows go and the new come, rather than a reset: a screen
    // reader's view of the table (Qt 6.4's) forgets the cells of rows
    // removed, and would keep those of a reset model.
    if (!listing_.Records.empty()) {
        beginRemoveRows({}, 0, rowCount() - 1);
        listing_.Records.clear();
        page_ = -1;
        rows_.clear();
        endRemoveRows();
    }
    std::vector<std::uint32_t> records = std::move(listing.Records);
    listing_ = std::move(listing);
    if (!records.empty()) {
        beginInsertRows({}, 0, static_cast<int>(records.size()) - 1);
        listing_.Records = std::move(records);
        endInsertRows();
    }
}

void TTypesTableModel::ReadPage(int page) const {
    if (page == page_) {
        return;
    }
    const std::size_t first = static_cast<std::size_t>(page) * PageRows;
    const std::size_t last = std::min(listing_.Records.size(), first + PageRows);
    const std::vector<std::uint32_t> records(listing_.Records.begin() + first,
                                             listing_.Records.begin() + last);
    rows_.assign(records.size(), std::nullopt);
    page_ = page;
    try {
        const std::vector<std::optional<TPanelType>> types = ReadTypesAt(catalogue_, records);
        for (std::size_t index = 0; index < types.size(); ++index) {
            if (types[index]) {
                FillTableRow(*types[index], rows_[index].emplace());
            }
        }
    } catch (const std::exception&) {
        // A file that can no longer be read shows empty rows; the next
        // listing says why.
    }
}

std::optional<TTableRow> TTypesTableModel::RowAt(int row) const {
    if (row < 0 || row >= rowCount()) {
        return std::nullopt;
    }
    ReadPage(row / PageRows);
    return rows_[static_cast<std::size_t>(row % PageRows)];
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
        return TableColumns[column].Kind == TColumnKind::Number
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::ToolTipRole) {
        return {};
    }
    const std::optional<TTableRow> row = RowAt(index.row());
    return row ? Utf8(row->Cell(column)) : QString();
}

QVariant TTypesTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 ||
        section >= static_cast<int>(TableColumnCount) || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    const std::string_view heading = TableColumns[static_cast<std::size_t>(section)].Heading;
    return QString::fromUtf8(heading.data(), static_cast<qsizetype>(heading.size()));
}

void TTypesTableModel::sort(int column, Qt::SortOrder order) {
    if (OnSort) {
        OnSort(column, order);
    }
}

}  // namespace katalog::window
