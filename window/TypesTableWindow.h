// "Table of types": every type of the catalogue in a table beside the main
// window, a filter on every property with the values that exist and their
// counts, sorting on any column, and chosen types compared side by side.
// It reads the catalogue into memory as it opens, and again where the file
// changed.
#pragma once

#include <QCoreApplication>
#include <QStyleOptionHeader>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "CsvWriting.h"
#include "TableReading.h"
#include "TypeTable.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QScrollArea;
class QSplitter;
class QTableView;

namespace katalog::window {

class TMessagePane;
class TSheetPane;
class TTableFilters;
class TTypesTableModel;

// The header's arrow for an order: up for ascending, as on the page.
QStyleOptionHeader::SortIndicator SortArrowFor(Qt::SortOrder order);

class TTypesTableWindow : public QWidget {
    Q_DECLARE_TR_FUNCTIONS(TypesTable)

public:
    TTypesTableWindow(const TCatalogue& catalogue, QWidget* parent);
    ~TTypesTableWindow() override;

    // Lists again with the filters and the order as they are, the
    // catalogue read again first where its file has changed (or could not
    // be read before); a failure is shown. A large catalogue is read behind
    // the window, which lists it once it is read.
    void Refresh();
    // The same for a change the user did not ask for: a failure to read is
    // left for the next Refresh to show.
    void Follow();
    // Whether the catalogue is being read, its rows not listed yet.
    bool Reading() const;
    // The chosen rows side by side, in a window of their own.
    void CompareChosen();
    // The rows shown, in the order shown, written to the file as ktl dump
    // writes them, whole or not at all: listed again first where the
    // catalogue changed since they were.
    void SaveShownAsCsv(const std::string& file, const TCsvStyle& style);

    TTypesTableModel& Model() const { return *model_; }
    QTableView* Table() const { return table_; }
    TSheetPane& SheetPane() const { return *sheet_; }
    TMessagePane& MessagePane() const { return *message_; }
    QSplitter& RowsAndSheet() const { return *splitter_; }
    // Asked to show a type in the main window, by Enter or a double click
    // on its row: false where the main window's list does not hold it.
    std::function<bool(const std::string& name)> ShowInWindow;
    // Asked to open a file dropped on the table as the catalogue.
    std::function<void(const QString& file)> OpenDropped;
    // The name "Save shown as CSV…" proposes: "Types.csv", or where filters
    // leave types out, "Types (24 of 41).csv".
    QString ProposedCsvName() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QWidget* MakeSortBar();
    QLayout* MakeActions();
    void RestoreOrder();
    void RestoreSizes();
    void ConnectSorting();
    TTableSort Sort() const;
    // How a read may go: behind the window where the catalogue is large,
    // or at once, a read under way finished first.
    enum class TReadWhen { Behind, Now };
    enum class TRead { AsBefore, Again, Reading };
    // Where the file's state has changed since it was read: read again,
    // and the filters offer what it holds now. Reading: behind the window,
    // which lists it once it is read.
    TRead ReadAgainIfChanged(TReadWhen when);
    // A large catalogue's read behind the window, begun before the first
    // listing, which then waits for it.
    void BeginReadingBehind();
    void TakeRead(TTableReading::TRead read);
    // Lists with the filters and the order as they are; or shows a listing
    // made so.
    void List();
    // keepPlace: the first rows of the same listing were shown, and the
    // current row, those chosen and how far down stay as the user left them.
    void Show(TTableListing listing, bool keepPlace = false);
    // A read's first rows, while it goes on.
    void ShowFirstRows(std::shared_ptr<const TTypeTable> table, TTableListing listing);
    // The current row's sheet, and the main window's type where asked.
    void ShowCurrent();
    void ShowInMainWindow(const QModelIndex& index);
    void AskAndSaveShownAsCsv();
    void Guarded(const std::function<void()>& action) noexcept;

    const TCatalogue& catalogue_;              // the main window's, which may be another one later
    std::shared_ptr<const TTypeTable> types_;  // the catalogue in memory, as last read
    TTableReading* reading_ = nullptr;
    bool readAsked_ = false;       // a failure of the read under way is shown
    bool firstRowsShown_ = false;  // the rows are the first of the read under way
    TTypesTableModel* model_ = nullptr;
    QTableView* table_ = nullptr;
    TTableFilters* filters_ = nullptr;  // none yet while the read behind begins
    TSheetPane* sheet_ = nullptr;
    TMessagePane* message_ = nullptr;
    QScrollArea* filtersArea_ = nullptr;
    QSplitter* splitter_ = nullptr;  // the rows and the current row's sheet
    bool splitterDivided_ = false;   // as the user left it, or once to fit
    QLabel* shown_ = nullptr;
    QLabel* said_ = nullptr;  // what the last action had to say
    QComboBox* sortBy_ = nullptr;
    QCheckBox* descending_ = nullptr;
    bool updating_ = false;
};

}  // namespace katalog::window
