// The filters of the table of types: "Find type" for the name, a pair of
// fields from and to for each number column, showing the range that
// exists, and the values of each text column, each with the number of
// types it would list with the other filters as they are.
#pragma once

#include <QCoreApplication>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "TypeTable.h"

class QLineEdit;
class QListView;

namespace katalog::window {

class TValueListModel;

class TTableFilters : public QWidget {
    Q_DECLARE_TR_FUNCTIONS(TableFilters)

public:
    explicit TTableFilters(QWidget* parent);

    // The filter the fields make. A bound that is no number bounds
    // nothing, and its field is marked so, with the reason in its tooltip.
    TTableFilter Filter();
    // Whether a field holds a bound that is no number, as Filter found.
    bool HasWrongBound() const { return wrongBounds_ > 0; }
    // The values and ranges of the table, which the value lists read
    // from (none: no values); the values chosen stay chosen.
    void Offer(const std::shared_ptr<const TTypeTable>& table);
    // Each value's count in the listing, taken from it.
    void ShowCounts(TTableListing& listing);
    // Every filter emptied, telling of one change.
    void ClearAll();
    // Told of each change the user makes.
    std::function<void()> OnChanged;

private:
    struct TNumberFilter {
        QLineEdit* From = nullptr;
        QLineEdit* To = nullptr;
    };
    void AddNumberFilter(std::size_t column, int line);
    void AddValueList(std::size_t column, int line);
    void Changed();

    QLineEdit* findType_ = nullptr;
    std::array<TNumberFilter, TableColumnCount> numbers_{};
    std::array<TValueListModel*, TableColumnCount> values_{};
    std::array<QListView*, TableColumnCount> lists_{};
    int wrongBounds_ = 0;
    bool updating_ = false;
};

}  // namespace katalog::window
