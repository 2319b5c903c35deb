#include "TypesListModel.h"

#include <QString>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "Letters.h"

namespace katalog::window {

namespace {

class TNameBatchBlock : public TNameBlock {
public:
    explicit TNameBatchBlock(TNameBatch& into) : into_(into) {}
    void Add(std::string_view name) override { names_.Add(name); }
    bool Deliver() override {
        into_.Add(names_);
        names_.Clear();
        return true;
    }

private:
    TNameBatch& into_;
    TNameBatch names_;
};

}  // namespace

void TNameBatchSink::Begin(std::size_t records) {
    // Room for every record of the catalogue as it is now.
    into_->Reserve(records);
}

std::unique_ptr<TNameBlock> TNameBatchSink::NewBlock() {
    return std::make_unique<TNameBatchBlock>(*into_);
}

int TTypesListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count();
}

QVariant TTypesListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Count()) {
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        const std::string_view text = list_.View(static_cast<std::size_t>(index.row()));
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    return {};
}

void TTypesListModel::Clear() {
    beginResetModel();
    // The memory is kept for the next listing, which most actions make at once.
    std::swap(list_, spare_);
    spare_.Clear();
    list_.Clear();
    endResetModel();
}

TNameBatch TTypesListModel::NewBatch() { return std::exchange(spare_, TNameBatch()); }

void TTypesListModel::Append(TNameBatch names) {
    if (names.Count() == 0) {
        return;
    }
    if (names.Count() == 1 && sorted_) {
        // One name: a row inserted at its place, room made first.
        list_.ReserveMore(1, names.View(0).size());
        const std::size_t place = list_.PlaceOf(names.View(0));
        beginInsertRows(QModelIndex(), static_cast<int>(place), static_cast<int>(place));
        list_.InsertAt(place, names.View(0));
        endInsertRows();
        return;
    }
    // What can fail before the model changes: the new names sorted among
    // themselves.
    if (sorted_) {
        names.Sort();
    }
    beginResetModel();
    struct TResetEnd {
        TTypesListModel& Model;
        ~TResetEnd() { Model.endResetModel(); }
    } resetEnd{*this};
    if (list_.Count() == 0) {
        std::swap(list_, names);  // no second copy of a large listing
        return;
    }
    list_.ReserveMore(names.Count(), names.TextSize());  // all or nothing
    if (sorted_) {
        list_.MergeSorted(names);
    } else {
        list_.Add(names);
    }
}

std::string_view TTypesListModel::View(int index) const {
    if (index < 0 || index >= Count()) {
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    }
    return list_.View(static_cast<std::size_t>(index));
}

}  // namespace katalog::window
