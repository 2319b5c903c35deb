// A text column's values as a filter offers them: each value once, in the
// column's order, with how many types it would list with the other filters
// as they are, and a box to choose it by. A model over the table in memory,
// so that a column of a hundred thousand values costs a list's rows on
// screen, not a widget each.
#pragma once

#include <QAbstractListModel>
#include <QCoreApplication>
#include <QStyledItemDelegate>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "TypeTable.h"

namespace katalog::window {

class TValueListModel : public QAbstractListModel {
    Q_DECLARE_TR_FUNCTIONS(TableFilters)

public:
    TValueListModel(std::size_t column, QObject* parent);

    // The values the table holds, in the column's order; a value chosen
    // that it no longer holds stays, chosen, after them, so that the
    // filter is the same. No table, no values, and the choices kept.
    void Offer(std::shared_ptr<const TTypeTable> table);
    // How many types each value would list, by its place in the table.
    void ShowCounts(std::vector<std::uint32_t> counts);
    // The values chosen, as the table holds them.
    const std::vector<std::string>& Chosen() const { return chosen_; }
    // Every box unchosen, telling of none.
    void ClearChoices();
    // Told after the user chose a value or took one back.
    std::function<void()> OnChosen;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // The value at a row: the table's values in their order, then those
    // chosen that it does not hold; whether it is chosen; its place in
    // the table, or NotHeld.
    std::string_view ValueAt(std::size_t row) const;
    bool ChosenAt(std::size_t row) const;
    std::uint32_t PlaceAt(std::size_t row) const;
    std::size_t Held() const { return table_ ? table_->ValueCount(column_) : 0; }
    static constexpr std::uint32_t NotHeld = UINT32_MAX;

    std::size_t column_;
    // The rows read the table's values, each text held once, there.
    std::shared_ptr<const TTypeTable> table_;
    std::vector<std::string> chosen_;   // in the order chosen
    std::vector<bool> chosenPlaces_;    // of each of the table's values
    std::vector<std::string> notHeld_;  // chosen, and not in the table
    std::vector<std::uint32_t> counts_;
};

// Draws a value's box and text, and takes a click anywhere on them as a
// click on the box, as a check box's label does.
class TWholeItemCheckDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

}  // namespace katalog::window
