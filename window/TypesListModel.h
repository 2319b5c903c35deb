// The type list's entries: the names a listing delivers, in one batch;
// Qt text is made only for the rows on show.
#pragma once

#include <QAbstractListModel>
#include <QWidget>
#include <string_view>

#include "NameBatch.h"
#include "Queries.h"

namespace katalog::window {

// Ascending order with letter case ignored, as the web page sorts too;
// equal names keep their order.
using katalog::LessIgnoringCase;

// A listing's names into one batch, each block's names with their keys and
// their records' numbers made on the thread that found them; and the names
// it left out by their points alone.
class TNameBatchSink : public TNameSink {
public:
    // The batch the next listing's names go to, after those already in it.
    void Into(TNameBatch& names);
    // Whether a name the last listing lists may stand earlier in the file,
    // left out by its points.
    bool MayBeLeftOut(std::string_view name) const { return leftOut_.MayHold(name); }

    void Begin(std::size_t records) override;
    std::unique_ptr<TNameBlock> NewBlock() override;

private:
    friend class TNameBatchBlock;
    TNameBatch* into_ = nullptr;
    std::size_t records_ = 0;        // the catalogue's as the listing began
    std::size_t recordsBefore_ = 0;  // delivered so far
    TLeftOutNames leftOut_;
};

class TTypesListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void MakeSorted() { sorted_ = true; }
    void Clear();
    // Inserts every name in one step, each at its sorted place once sorted.
    // Where that fails (the memory runs out), the list stays as it was,
    // and in order.
    //
    // A long listing into an empty list has its first rows sorted at once
    // and the rest once the view has painted them, so that the window
    // shows before a million names are sorted; any row asked for before
    // then sorts the rest first, so that no one sees them out of order.
    void Append(TNameBatch names);
    int Count() const { return static_cast<int>(list_.Count()); }
    std::string_view View(int index) const;
    // The record the entry was listed from.
    std::uint32_t RecordOf(int index) const;
    // An empty batch in the memory the list last let go of, so that a
    // large listing made again touches no new memory.
    TNameBatch NewBatch();
    // The view whose first paint sorts what a long listing left unsorted.
    void SortAfterPainting(QWidget* viewport);

    // Rows sorted at once in a long listing: more than a list shows.
    static constexpr std::size_t LeadingRows = 1024;
    // From this many names a listing leaves its rest for later.
    static constexpr std::size_t LongListing = 1 << 16;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Sorts the rows a long listing left unsorted, if any.
    void FinishSorting() const noexcept;

    // Mutable for the rows sorted late, which are sorted as they are first
    // read: their order is the same before and after, as far as anyone
    // reading them can tell.
    mutable TNameBatch list_;
    mutable bool unsorted_ = false;  // rows from LeadingRows on
    bool sorted_ = false;
    TNameBatch spare_;
    QWidget* viewport_ = nullptr;
};

}  // namespace katalog::window
