#include "TypesListModel.h"

#include <QEvent>
#include <QString>
#include <QTimer>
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
        const auto row = static_cast<std::size_t>(index.row());
        if (row >= LeadingRows) {
            FinishSorting();
        }
        const std::string_view text = list_.View(row);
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
    unsorted_ = false;
    endResetModel();
}

TNameBatch TTypesListModel::NewBatch() { return std::exchange(spare_, TNameBatch()); }

void TTypesListModel::Append(TNameBatch names) {
    if (names.Count() == 0) {
        return;
    }
    FinishSorting();  // the names come in among rows in their order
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
    // themselves, or the first of a long listing.
    const bool leadingOnly = sorted_ && list_.Count() == 0 && names.Count() >= LongListing;
    if (leadingOnly) {
        names.SortLeading(LeadingRows);
    } else if (sorted_) {
        names.Sort();
    }
    beginResetModel();
    struct TResetEnd {
        TTypesListModel& Model;
        ~TResetEnd() { Model.endResetModel(); }
    } resetEnd{*this};
    if (list_.Count() == 0) {
        std::swap(list_, names);  // no second copy of a large listing
        unsorted_ = leadingOnly;
        if (unsorted_ && viewport_ == nullptr) {
            // No view to wait for: sorted on the next turn of the loop.
            QTimer::singleShot(0, this, [this] { FinishSorting(); });
        }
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
    if (static_cast<std::size_t>(index) >= LeadingRows) {
        FinishSorting();
    }
    return list_.View(static_cast<std::size_t>(index));
}

void TTypesListModel::SortAfterPainting(QWidget* viewport) {
    viewport_ = viewport;
    viewport_->installEventFilter(this);
}

bool TTypesListModel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == viewport_ && event->type() == QEvent::Paint && unsorted_) {
        // Once this paint has reached the screen.
        QTimer::singleShot(0, this, [this] { FinishSorting(); });
    }
    return QAbstractListModel::eventFilter(watched, event);
}

void TTypesListModel::FinishSorting() const noexcept {
    if (unsorted_) {
        list_.SortFrom(LeadingRows);
        unsorted_ = false;
    }
}

}  // namespace katalog::window
