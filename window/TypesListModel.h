// The type list's entries: the names a listing delivers, in one batch;
// Qt text is made only for the rows on show.
#pragma once

#include <QAbstractListModel>
#include <string_view>

#include "NameBatch.h"
#include "Queries.h"

namespace katalog::window {

// Ascending order with letter case ignored, as the web page sorts too;
// equal names keep their order.
using katalog::LessIgnoringCase;

// A listing's names into one batch, each block's names with their keys made
// on the thread that found them.
class TNameBatchSink : public TNameSink {
public:
    // The batch the next listing's names go to, after those already in it.
    void Into(TNameBatch& names) { into_ = &names; }

    void Begin(std::size_t records) override;
    std::unique_ptr<TNameBlock> NewBlock() override;

private:
    TNameBatch* into_ = nullptr;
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
    void Append(TNameBatch names);
    int Count() const { return static_cast<int>(list_.Count()); }
    std::string_view View(int index) const;
    // An empty batch in the memory the list last let go of, so that a
    // large listing made again touches no new memory.
    TNameBatch NewBatch();

private:
    TNameBatch list_;
    bool sorted_ = false;
    TNameBatch spare_;
};

}  // namespace katalog::window
