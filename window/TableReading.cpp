#include "TableReading.h"

#include <stdexcept>
#include <utility>

namespace katalog::window {

TTableReading::~TTableReading() {
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
}

void TTableReading::Start(const TCatalogue& catalogue, TTableFilter filter, TTableSort sort,
                          TDone done, TFirstRows firstRows) {
    if (Busy()) {
        throw std::logic_error("a table is being read already");
    }
    done_ = std::move(done);
    read_ = TRead{nullptr, std::move(filter), sort, {}, nullptr};
    firstRows_ = read_.Filter.Empty() ? std::move(firstRows) : nullptr;
    const unsigned read = ++reads_;
    thread_ = std::jthread([this, catalogue, read,
                            first = firstRows_ != nullptr](std::stop_token stop) {
        try {
            if (first) {
                FindFirstRows(catalogue, stop, read);
            }
            read_.Table =
                std::make_shared<const TTypeTable>(catalogue, TTypeTable::TParts::All(), stop);
            // A text is refused as a read at once refuses it: the file may
            // have turned into one since the window looked, and one shorter
            // than a record reads as no records. Looked for once read, after
            // the table took the file's state: a text written after this
            // look leaves the table stale.
            if (LooksLikeText(catalogue)) {
                throw TCatalogueError(catalogue.FileName, NotACatalogueReason(catalogue.FileName));
            }
            read_.Listing = read_.Table->List(read_.Filter, read_.Sort);
        } catch (...) {
            read_.Failure = std::current_exception();
        }
        // Queued to this object: where it is gone first, Qt drops the call.
        QMetaObject::invokeMethod(
            this, [this] { Finish(); }, Qt::QueuedConnection);
    });
}

void TTableReading::FindFirstRows(const TCatalogue& catalogue, std::stop_token stop,
                                  unsigned read) {
    std::shared_ptr<const TTypeTable> table;
    TTableListing listing;
    try {
        table = std::make_shared<const TTypeTable>(
            TTypeTable::FirstRows(catalogue, read_.Sort, FirstRowsShown, stop));
        // A text's rows are never shown: the read tells why.
        if (LooksLikeText(catalogue)) {
            return;
        }
        listing = table->List(read_.Filter, read_.Sort);
    } catch (const TTableReadStopped&) {
        throw;
    } catch (...) {
        return;  // the whole read tells what failed
    }
    QMetaObject::invokeMethod(
        this,
        [this, read, table, listing] {
            if (Busy() && read == reads_ && firstRows_) {
                firstRows_(table, listing);
            }
        },
        Qt::QueuedConnection);
}

void TTableReading::Finish() {
    if (!thread_.joinable()) {
        return;  // handed over already
    }
    thread_.join();
    TDone done = std::move(done_);
    done_ = nullptr;
    done(std::exchange(read_, TRead{}));
}

}  // namespace katalog::window
