// The catalogue read into a table on a thread of its own, and listed
// there, so that the window that waits for it goes on drawing and
// answering; what was read is handed over on the window's thread.
#pragma once

#include <QObject>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

#include "TypeTable.h"

namespace katalog::window {

class TTableReading : public QObject {
public:
    // What was read and how it listed, or why it could not be.
    struct TRead {
        std::shared_ptr<const TTypeTable> Table;
        TTableFilter Filter;
        TTableSort Sort;
        TTableListing Listing;
        std::exception_ptr Failure;
    };
    using TDone = std::function<void(TRead read)>;
    // The first rows of the listing, as a table of their own, while the
    // rest is read.
    using TFirstRows =
        std::function<void(std::shared_ptr<const TTypeTable> table, TTableListing listing)>;
    static constexpr std::size_t FirstRowsShown = 200;

    using QObject::QObject;
    // Stops a read under way, waits for it to end, and hands over nothing:
    // the window that closes with a large catalogue being read waits for
    // a block, not for the whole file.
    ~TTableReading() override;
    TTableReading(const TTableReading&) = delete;
    TTableReading& operator=(const TTableReading&) = delete;

    // Reads the catalogue as it is named now and lists it so; done is
    // called from the event loop once it is read, or from Finish,
    // whichever comes first. Not while Busy. Where the filter lets every
    // type through, firstRows is called from the event loop before, while
    // the read goes on, unless Finish came first.
    void Start(const TCatalogue& catalogue, TTableFilter filter, TTableSort sort, TDone done,
               TFirstRows firstRows = nullptr);
    bool Busy() const { return thread_.joinable(); }
    // Waits for the read under way, and hands it over now.
    void Finish();

private:
    // On the thread, before the whole table: the first rows of the read
    // made, handed over queued; dropped there once the read is handed over.
    void FindFirstRows(const TCatalogue& catalogue, std::stop_token stop, unsigned read);

    // Declared first, so destroyed last, after read_, which the thread
    // writes: the destructor joins it before any of them goes.
    std::jthread thread_;
    TDone done_;
    TFirstRows firstRows_;
    unsigned reads_ = 0;  // the reads started, the window's thread's
    TRead read_;          // written by the thread, read once it is joined
};

}  // namespace katalog::window
