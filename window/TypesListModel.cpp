#include "TypesListModel.h"

#include <QEvent>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "CodePage.h"
#include "Letters.h"

namespace katalog::window {

class TNameBatchBlock : public TNameBlock {
public:
    explicit TNameBatchBlock(TNameBatchSink& sink) : sink_(sink) {}
    void Add(std::string_view name, std::size_t record) override {
        names_.Add(name, static_cast<std::uint32_t>(record));
    }
    void LeftOut(std::string_view storedName) override {
        // The list holds names decoded: a name beyond ASCII is hashed so.
        if (std::all_of(storedName.begin(), storedName.end(),
                        [](char c) { return (c & 0x80) == 0; })) {
            leftOut_.push_back(TLeftOutNames::HashOf(storedName));
        } else {
            std::string decoded;
            AppendDecodedText(decoded, reinterpret_cast<const unsigned char*>(storedName.data()),
                              storedName.size());
            leftOut_.push_back(TLeftOutNames::HashOf(decoded));
        }
    }
    bool Deliver(std::size_t records) override {
        sink_.into_->Add(names_, static_cast<std::uint32_t>(sink_.recordsBefore_));
        sink_.recordsBefore_ += records;
        names_.Clear();
        if (!leftOut_.empty()) {
            if (sink_.leftOut_.Empty()) {
                sink_.leftOut_.Reserve(sink_.records_);
            }
            for (const std::uint64_t hash : leftOut_) {
                sink_.leftOut_.Add(hash);
            }
            leftOut_.clear();
        }
        return true;
    }

private:
    TNameBatchSink& sink_;
    TNameBatch names_;
    std::vector<std::uint64_t> leftOut_;
};

void TNameBatchSink::Into(TNameBatch& names) {
    into_ = &names;
    records_ = 0;
    recordsBefore_ = 0;
    leftOut_.Clear();
}

void TNameBatchSink::Begin(std::size_t records) {
    // Room for every record of the catalogue as it is now.
    into_->Reserve(records);
    records_ = records;
}

std::unique_ptr<TNameBlock> TNameBatchSink::NewBlock() {
    return std::make_unique<TNameBatchBlock>(*this);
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
        list_.InsertAt(place, names.View(0), names.RecordOf(0));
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

std::uint32_t TTypesListModel::RecordOf(int index) const {
    View(index);  // in range, and sorted
    return list_.RecordOf(static_cast<std::size_t>(index));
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
