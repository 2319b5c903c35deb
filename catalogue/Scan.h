// The one scan over a catalogue's records, which every query and command
// reads with.
//
// A scan's work is plain code over records. A block state gathers what the
// work wants from the records of one block, a record at a time:
//
//     struct TBlockState {
//         void Record(const unsigned char* record);  // the record's 448 bytes,
//                                                    // for the call only
//         void Gathered();  // where it has one: after the block's last record,
//                           // on the same thread
//     };
//
// and take(state), on the calling thread, receives each block's state in
// file order; returning false ends the scan there. The scan alone decides
// which thread looks at which block: it makes a state for each block it has
// in flight, with newState(), before the first block, and uses a state
// again for a later block once it has been taken, so take must leave it as
// newState made it. A state's Record is only ever running on one thread at
// a time, and never while it is being taken.
#pragma once

#include <cstddef>
#include <utility>

#include "CatalogReader.h"
#include "Catalogue.h"
#include "Parallel.h"
#include "Record.h"

namespace katalog {

// How a scan ended: the whole records read and, once it reached the end,
// the bytes of a trailing fragment.
struct TScanEnd {
    std::size_t Records = 0;
    std::size_t TrailingBytes = 0;
};

// A scan of this many blocks (of the reader's own size) or more is read
// ahead on threads of its own.
inline constexpr std::size_t ScanReadAheadFromBlocks = 64;

namespace detail {

// The scan as the engine sees it: block states, one a slot, a slot's block
// looked at on one thread and taken on the calling thread.
class TBlockWork {
public:
    virtual ~TBlockWork() = default;
    // Before the first block: the slots are 0 up to slotCount - 1, and the
    // catalogue held `records` whole records as it was opened.
    virtual void Begin(std::size_t slotCount, std::size_t records) = 0;
    virtual void Gather(const unsigned char* records, std::size_t count, std::size_t slot) = 0;
    virtual bool Deliver(std::size_t slot) = 0;
    // The slot's state made afresh: a block read ahead past the end as it
    // was found may have been gathered into it, and is read again.
    virtual void Renew(std::size_t slot) = 0;
};

// Opens the catalogue, does the work over its records from the first to
// the end as AtEnd finds it (a file that grows is read to its new end, one
// cut short ends the scan), and closes it on every path out. A failing read
// or look is a TCatalogueError naming the catalogue, the blocks before it
// taken.
TScanEnd ScanBlocks(const TCatalogue& catalogue, TBlockWork& work, std::size_t blockSize);

template <typename TNewState, typename TTake, typename TStart>
class TStatesWork final : public TBlockWork {
public:
    TStatesWork(TNewState& newState, TTake& take, TStart& start)
        : newState_(newState), take_(take), start_(start) {}

    void Begin(std::size_t slotCount, std::size_t records) override {
        start_(records);
        states_.Fill(slotCount, newState_);
    }
    void Gather(const unsigned char* records, std::size_t count, std::size_t slot) override {
        auto& state = states_[slot];
        for (std::size_t index = 0; index < count; ++index) {
            state.Record(records + index * RecordSize);
        }
        if constexpr (requires { state.Gathered(); }) {
            state.Gathered();
        }
    }
    bool Deliver(std::size_t slot) override { return take_(states_[slot]); }
    void Renew(std::size_t slot) override { states_.Renew(slot, newState_); }

private:
    TNewState& newState_;
    TTake& take_;
    TStart& start_;
    TSlots<decltype(std::declval<TNewState&>()())> states_;
};

}  // namespace detail

// The scan of the catalogue with block states made by newState and taken
// in file order by take, as above; start(records), if given, is told
// before the first block how many whole records the catalogue held as it
// was opened. A file that grows is read to its new end, one cut short ends
// the scan; a failing read or Record is a TCatalogueError naming the
// catalogue, the blocks before it taken. A block is of blockSize bytes, a
// whole number of records: a state that finds records alike within a block
// may ask for larger ones, at the cost of the memory of those in flight.
template <typename TNewState, typename TTake, typename TStart>
TScanEnd ScanCatalogue(const TCatalogue& catalogue, TNewState newState, TTake take, TStart start,
                       std::size_t blockSize = CatalogReader::DefaultBlockSize) {
    detail::TStatesWork<TNewState, TTake, TStart> work(newState, take, start);
    return detail::ScanBlocks(catalogue, work, blockSize);
}

template <typename TNewState, typename TTake>
TScanEnd ScanCatalogue(const TCatalogue& catalogue, TNewState newState, TTake take) {
    return ScanCatalogue(catalogue, std::move(newState), std::move(take), [](std::size_t) {});
}

}  // namespace katalog
