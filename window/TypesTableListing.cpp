// The table of types' reads and listings: when the catalogue is read, at
// once or behind the window with its first rows shown meanwhile, and the
// rows listed from what was read.
#include <QItemSelection>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <utility>
#include <vector>

#include "MessagePane.h"
#include "SheetPane.h"
#include "TableFilters.h"
#include "TypesTableModel.h"
#include "TypesTableWindow.h"

namespace katalog::window {

// A catalogue this large is read behind the window: on two cores, some
// 25 ms of reading for 16 MiB (37,000 types). A smaller one is read at
// once, and shows no "Reading" in between.
constexpr unsigned long long ReadBehindFromBytes = 16ull << 20;

TTypesTableWindow::TRead TTypesTableWindow::ReadAgainIfChanged(TReadWhen when) {
    if (reading_->Busy() && when == TReadWhen::Behind) {
        return TRead::Reading;
    }
    // Handed over, a read may find the file changed again and read anew;
    // a failure is left to the read below to tell.
    while (reading_->Busy()) {
        readAsked_ = false;
        reading_->Finish();
    }
    if (types_ && types_->Catalogue().FileName == catalogue_.FileName && !types_->Stale()) {
        return TRead::AsBefore;
    }
    // A text in the catalogue's place is refused before the rows shown go.
    if (LooksLikeText(catalogue_)) {
        throw TCatalogueError(catalogue_.FileName, NotACatalogueReason(catalogue_.FileName));
    }
    // The old one goes first: two at once would double the memory. Where
    // the new one cannot be read, none is left, and the next call reads.
    model_->Clear();
    // Where the window is being made, it has no filters yet: they are
    // offered what was read once they are.
    if (filters_ != nullptr) {
        filters_->Offer(nullptr);
    }
    types_.reset();
    if (when == TReadWhen::Behind && StateOf(catalogue_).Size >= ReadBehindFromBytes) {
        shown_->setText(tr("Reading the catalogue…"));
        reading_->Start(
            catalogue_, filters_ != nullptr ? filters_->Filter() : TTableFilter{}, Sort(),
            [this](TTableReading::TRead read) { TakeRead(std::move(read)); },
            [this](std::shared_ptr<const TTypeTable> table, TTableListing listing) {
                ShowFirstRows(std::move(table), std::move(listing));
            });
        return TRead::Reading;
    }
    types_ = std::make_shared<const TTypeTable>(catalogue_);
    if (filters_ != nullptr) {
        filters_->Offer(types_);
    }
    return TRead::Again;
}

void TTypesTableWindow::BeginReadingBehind() {
    // A failure is left to the first listing, which reads again and tells.
    try {
        if (StateOf(catalogue_).Size >= ReadBehindFromBytes) {
            ReadAgainIfChanged(TReadWhen::Behind);
        }
    } catch (...) {
    }
}

// A read behind the window has ended: its rows are shown as listed there,
// or again where the filters or the order changed meanwhile; where it
// failed and was asked for, the failure is shown.
void TTypesTableWindow::TakeRead(TTableReading::TRead read) {
    const bool asked = std::exchange(readAsked_, false);
    const bool firstShown = std::exchange(firstRowsShown_, false);
    shown_->clear();
    if (read.Failure != nullptr) {
        if (firstShown) {
            model_->Clear();
            ShowCurrent();
        }
        if (asked) {
            Guarded([&read] { std::rethrow_exception(read.Failure); });
        }
        return;
    }
    Guarded([this, &read, asked, firstShown] {
        types_ = std::move(read.Table);
        filters_->Offer(types_);
        // Changed or named anew while it was read: read again, a failure
        // told only where the read was asked for.
        TRead again = TRead::AsBefore;
        try {
            again = ReadAgainIfChanged(TReadWhen::Behind);
        } catch (...) {
            if (asked) {
                throw;
            }
            return;
        }
        if (again == TRead::Reading) {
            readAsked_ = asked;
        } else if (again == TRead::AsBefore && read.Filter == filters_->Filter() &&
                   read.Sort == Sort()) {
            Show(std::move(read.Listing), firstShown);
        } else {
            List();
        }
    });
}

void TTypesTableWindow::List() { Show(types_->List(filters_->Filter(), Sort())); }

void TTypesTableWindow::Show(TTableListing listing, bool keepPlace) {
    filters_->ShowCounts(listing);
    shown_->setText(
        tr("%n of %1 types", nullptr, static_cast<int>(listing.Records.size())).arg(listing.Total) +
        (filters_->HasWrongBound() ? tr(" (a bound that is not a number is left out)")
                                   : QString()));
    // The place among the first rows, a few hundred at most.
    const int currentRow = table_->currentIndex().row();
    const int currentColumn = table_->currentIndex().column();
    std::vector<int> chosen;
    const int down = table_->verticalScrollBar()->value();
    if (keepPlace) {
        for (const QModelIndex& row : table_->selectionModel()->selectedRows()) {
            chosen.push_back(row.row());
        }
    }
    model_->Show(types_, std::move(listing));
    if (keepPlace) {
        QItemSelection selection;
        for (const int row : chosen) {
            selection.select(model_->index(row, 0), model_->index(row, model_->columnCount() - 1));
        }
        table_->selectionModel()->select(selection, QItemSelectionModel::Select);
        if (currentRow >= 0) {
            table_->selectionModel()->setCurrentIndex(model_->index(currentRow, currentColumn),
                                                      QItemSelectionModel::NoUpdate);
        }
        table_->verticalScrollBar()->setValue(down);
    }
    // The first row current, its sheet shown, where none is.
    if (model_->rowCount() > 0 && !table_->currentIndex().isValid()) {
        table_->selectionModel()->setCurrentIndex(model_->index(0, 0),
                                                  QItemSelectionModel::NoUpdate);
    }
    ShowCurrent();
}

void TTypesTableWindow::ShowFirstRows(std::shared_ptr<const TTypeTable> table,
                                      TTableListing listing) {
    // "Reading" stays said, and the filters offer nothing yet: these rows
    // are the first few of the catalogue.
    Guarded([&] {
        firstRowsShown_ = true;
        model_->Show(std::move(table), std::move(listing));
        if (model_->rowCount() > 0 && !table_->currentIndex().isValid()) {
            table_->selectionModel()->setCurrentIndex(model_->index(0, 0),
                                                      QItemSelectionModel::NoUpdate);
        }
        ShowCurrent();
    });
}

void TTypesTableWindow::ShowCurrent() {
    const QModelIndex current = table_->currentIndex();
    const TTypeTable* table = model_->Table();
    if (!current.isValid() || table == nullptr) {
        sheet_->Show(std::nullopt);
        message_->Show({});
        return;
    }
    const TPanelType type = table->Type(model_->RecordAt(current.row()));
    sheet_->Show(type);
    message_->Show({type});
}

void TTypesTableWindow::Refresh() {
    if (updating_) {
        return;
    }
    Guarded([this] {
        if (ReadAgainIfChanged(TReadWhen::Behind) == TRead::Reading) {
            readAsked_ = true;
            return;
        }
        List();
    });
}

void TTypesTableWindow::Follow() {
    // Not asked for: a catalogue that cannot be read now says so at the
    // user's next change, and the table stays as it was until then.
    try {
        if (ReadAgainIfChanged(TReadWhen::Behind) == TRead::Reading) {
            return;
        }
    } catch (...) {
        return;
    }
    Refresh();
}

bool TTypesTableWindow::Reading() const { return reading_->Busy(); }

}  // namespace katalog::window
