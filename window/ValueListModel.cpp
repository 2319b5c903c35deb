#include "ValueListModel.h"

#include <QMouseEvent>
#include <unordered_set>

namespace katalog::window {
namespace {

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TValueListModel::TValueListModel(std::size_t column, QObject* parent)
    : QAbstractListModel(parent), column_(column) {}

void TValueListModel::Offer(const TTypeTable& table) {
    std::unordered_set<std::string> chosen;
    for (const TItem& item : items_) {
        if (item.Chosen) {
            chosen.insert(item.Value);
        }
    }
    std::vector<TItem> items;
    items.reserve(table.ValueCount(column_));
    for (const std::uint32_t place : table.ValuesInOrder(column_)) {
        std::string value(table.ValueText(column_, place));
        const bool isChosen = chosen.erase(value) > 0;
        items.push_back({std::move(value), place, isChosen});
    }
    for (const TItem& item : items_) {
        if (item.Chosen && chosen.contains(item.Value)) {
            items.push_back({item.Value, NotHeld, true});
        }
    }
    beginResetModel();
    items_ = std::move(items);
    counts_.clear();
    endResetModel();
}

void TValueListModel::ShowCounts(const std::vector<std::uint32_t>& counts) {
    counts_ = counts;
    if (!items_.empty()) {
        emit dataChanged(index(0), index(rowCount() - 1), {Qt::DisplayRole});
    }
}

std::vector<std::string> TValueListModel::Chosen() const {
    std::vector<std::string> chosen;
    for (const TItem& item : items_) {
        if (item.Chosen) {
            chosen.push_back(item.Value);
        }
    }
    return chosen;
}

void TValueListModel::ClearChoices() {
    for (TItem& item : items_) {
        item.Chosen = false;
    }
    if (!items_.empty()) {
        emit dataChanged(index(0), index(rowCount() - 1), {Qt::CheckStateRole});
    }
}

int TValueListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QVariant TValueListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const TItem& item = items_[static_cast<std::size_t>(index.row())];
    if (role == Qt::CheckStateRole) {
        return item.Chosen ? Qt::Checked : Qt::Unchecked;
    }
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        const std::uint32_t count =
            item.Place < counts_.size() ? counts_[item.Place] : std::uint32_t{0};
        const QString shown = item.Value.empty() ? tr("(empty)") : Utf8(item.Value);
        return QStringLiteral("%1 (%2)").arg(shown).arg(count);
    }
    return {};
}

bool TValueListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::CheckStateRole) {
        return false;
    }
    TItem& item = items_[static_cast<std::size_t>(index.row())];
    item.Chosen = value.value<Qt::CheckState>() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    if (OnChosen) {
        OnChosen();
    }
    return true;
}

Qt::ItemFlags TValueListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable
                           : Qt::NoItemFlags;
}

bool TWholeItemCheckDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                          const QStyleOptionViewItem& option,
                                          const QModelIndex& index) {
    const auto type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
        type == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton ||
            !option.rect.contains(mouse->position().toPoint())) {
            return false;
        }
        if (type == QEvent::MouseButtonRelease) {
            const bool checked =
                index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
            model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        }
        return type != QEvent::MouseButtonPress;  // a press still makes the row current
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

}  // namespace katalog::window
