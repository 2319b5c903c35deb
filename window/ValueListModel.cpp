/*
 * Serves one column's values as checkable rows: first those the table holds, in the column's
 * order, then chosen ones it lacks. A row is where a value is shown, a place is its number in the
 * table; PlaceAt() leads from one to the other, and chosenPlaces_ and counts_ go by place. Choices
 * are also kept as text in chosen_, so they outlast an Offer() of a table with other places. A
 * click passes through the delegate to setData(), which updates these lists together and then
 * calls OnChosen.
 */
#include "ValueListModel.h"

#include <QMouseEvent>
#include <algorithm>
#include <unordered_set>

namespace katalog::window {
namespace {

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TValueListModel::TValueListModel(std::size_t column, QObject* parent)
    : QAbstractListModel(parent), column_(column) {}

void TValueListModel::Offer(std::shared_ptr<const TTypeTable> table) {
    beginResetModel();
    table_ = std::move(table);
    chosenPlaces_.assign(Held(), false);
    notHeld_.clear();
    if (!chosen_.empty()) {
        // The choices still to be found, as views into chosen_, which must not change meanwhile.
        // Each one found is taken out, so the search ends early once none is left.
        std::unordered_set<std::string_view> left(chosen_.begin(), chosen_.end());
        for (std::uint32_t place = 0; place < Held() && !left.empty(); ++place) {
            if (left.erase(table_->ValueText(column_, place)) > 0) {
                chosenPlaces_[place] = true;
            }
        }
        // Walks chosen_ and not the set, which has no order: with B, X, Y chosen and only A and B
        // in the table, notHeld_ becomes X, Y.
        for (const std::string& value : chosen_) {
            if (left.contains(value)) {
                notHeld_.push_back(value);
            }
        }
    }
    // The counts went by the old table's places; every row shows 0 until ShowCounts() brings new
    // ones.
    counts_.clear();
    endResetModel();
}

void TValueListModel::ShowCounts(std::vector<std::uint32_t> counts) {
    counts_ = std::move(counts);
    if (rowCount() > 0) {
        emit dataChanged(index(0), index(rowCount() - 1), {Qt::DisplayRole});
    }
}

void TValueListModel::ClearChoices() {
    chosen_.clear();
    chosenPlaces_.assign(Held(), false);
    if (rowCount() > 0) {
        emit dataChanged(index(0), index(rowCount() - 1), {Qt::CheckStateRole});
    }
    // The values no longer held went with their choice.
    if (!notHeld_.empty()) {
        const int held = static_cast<int>(Held());
        // rowCount() still includes the values about to go: with 5 held and 2 not held, rows 5 to
        // 6 are removed.
        beginRemoveRows({}, held, rowCount() - 1);
        notHeld_.clear();
        endRemoveRows();
    }
}

// The row must be below rowCount(). A view of a value not held points into notHeld_ and ends with
// its entry.
std::string_view TValueListModel::ValueAt(std::size_t row) const {
    return row < Held() ? table_->ValueText(column_, table_->ValuesInOrder(column_)[row])
                        : std::string_view(notHeld_[row - Held()]);
}

bool TValueListModel::ChosenAt(std::size_t row) const {
    // notHeld_ has only chosen values, so a row past the held ones needs no lookup.
    return row >= Held() || chosenPlaces_[PlaceAt(row)];
}

std::uint32_t TValueListModel::PlaceAt(std::size_t row) const {
    return row < Held() ? table_->ValuesInOrder(column_)[row] : NotHeld;
}

int TValueListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(Held() + notHeld_.size());
}

QVariant TValueListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const auto row = static_cast<std::size_t>(index.row());
    if (role == Qt::CheckStateRole) {
        return ChosenAt(row) ? Qt::Checked : Qt::Unchecked;
    }
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        const std::uint32_t place = PlaceAt(row);
        // NotHeld is the largest number of its type and so lies past the end of counts_: a value
        // the table lacks shows 0.
        const std::uint32_t count = place < counts_.size() ? counts_[place] : std::uint32_t{0};
        const std::string_view value = ValueAt(row);
        const QString shown = value.empty() ? tr("(empty)") : Utf8(value);
        return QStringLiteral("%1 (%2)").arg(shown).arg(count);
    }
    return {};
}

bool TValueListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::CheckStateRole) {
        return false;
    }
    const auto row = static_cast<std::size_t>(index.row());
    const bool chosen = value.value<Qt::CheckState>() == Qt::Checked;
    // Setting the state a row already has succeeds without calling OnChosen. It also ensures that
    // a value to be taken back is in chosen_, so the search below finds it.
    if (chosen == ChosenAt(row)) {
        return true;
    }
    const std::string text(ValueAt(row));
    if (chosen) {
        chosen_.push_back(text);
    } else {
        chosen_.erase(std::find(chosen_.begin(), chosen_.end(), text));
    }
    if (row < Held()) {
        chosenPlaces_[PlaceAt(row)] = chosen;
        emit dataChanged(index, index, {Qt::CheckStateRole});
    } else {
        // A value no longer held goes once it is not chosen.
        beginRemoveRows({}, index.row(), index.row());
        notHeld_.erase(notHeld_.begin() + static_cast<std::ptrdiff_t>(row - Held()));
        endRemoveRows();
    }
    // Called last, so that a handler reading Chosen() finds the lists and rows already up to date.
    if (OnChosen) {
        OnChosen();
    }
    return true;
}

Qt::ItemFlags TValueListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable
                           : Qt::NoItemFlags;
}

// The box changes on release of the left button within the item. A double click's own event is
// consumed, and its second release changes the box back, as two single clicks would. Other events,
// keys among them, go to the base class.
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
