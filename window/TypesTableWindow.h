// "Table of types": every type of the catalogue in a table beside the main
// window, a filter on every property with the values that exist and their
// counts, sorting on any column, and chosen types compared side by side.
#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CsvWriting.h"
#include "TableIndex.h"
#include "TypeTable.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTableView;

namespace katalog::window {

class TTypesTableModel;

class TTypesTableWindow : public QWidget {
public:
    TTypesTableWindow(const TCatalogue& catalogue, QWidget* parent);
    ~TTypesTableWindow() override;

    // Lists again with the filters and the order as they are, the
    // catalogue read again first where its file has changed (or could not
    // be read before); a failure is shown.
    void Refresh();
    // The same for a change the user did not ask for: a failure to read is
    // left for the next Refresh to show.
    void Follow();
    // The chosen rows side by side, in a window of their own.
    void CompareChosen();
    // The rows shown, in the order shown, written to the file as ktl dump
    // writes them, whole or not at all.
    void SaveShownAsCsv(const std::string& file, const TCsvStyle& style);

    TTypesTableModel& Model() const { return *model_; }
    QTableView* Table() const { return table_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct TNumberFilter {
        QLineEdit* From = nullptr;
        QLineEdit* To = nullptr;
    };
    QWidget* MakeFilters();
    TTableFilter FilterOfControls() const;
    // The values and ranges the filters offer, from a listing of them all;
    // the values chosen stay chosen.
    void OfferValues(const TTableListing& all);
    // Where the file's state has changed since it was read: read again,
    // and the filters offer what it holds now.
    void ReadAgainIfChanged();
    void ShowCounts();
    void ClearAll();
    void AskAndSaveShownAsCsv();
    void Guarded(const std::function<void()>& action) noexcept;

    const TCatalogue& catalogue_;
    TTypesTableModel* model_;
    QTableView* table_;
    QLabel* shown_;
    QComboBox* sortBy_;
    QCheckBox* descending_;
    QLineEdit* findType_;
    std::array<TNumberFilter, TableColumnCount> numbers_{};
    std::array<QListWidget*, TableColumnCount> texts_{};
    // The catalogue in memory, as it was when it was last read, and its
    // file's state then.
    std::optional<TTableIndex> index_;
    TCatalogueState indexState_;
    bool updating_ = false;
};

}  // namespace katalog::window
