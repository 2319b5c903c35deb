// The reading of a CSV: in chunks of whole rows, parsed on all cores, taken
// in file order.
//
// The work is plain code over rows. A chunk state gathers what the work
// wants from the rows of one chunk, a row at a time:
//
//     struct TChunkState {
//         void Row(const TCsvRow& row);  // Line counted from the chunk's first line, 1
//     };
//
// and take(state, firstLine), on the calling thread, receives each chunk's
// state in file order with the line of the file the chunk's first line is;
// returning false ends the reading. As with the scan of a catalogue, the
// reader makes a state for each chunk it has in flight, with newState(),
// and uses a state again once it has been taken: take must leave it as
// newState made it.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "CsvFormat.h"
#include "Parallel.h"

namespace ktl {
namespace detail {

// The reading as the pipeline sees it: a CSV is read in chunks of whole
// rows, several at a time on workers, each chunk's rows into the chunk's
// slot; the slots are then taken on the calling thread, the chunks in file
// order.
class TCsvChunkWork {
public:
    virtual ~TCsvChunkWork() = default;
    // On the calling thread, before any other: the first row, the header,
    // and the delimiter between fields, as given or found in it.
    virtual void Header(const TCsvRow& header, char delimiter) = 0;
    // Before the first chunk: the slots are 0 up to slotCount - 1.
    virtual void Begin(std::size_t slotCount) = 0;
    // On a worker: the next row of the chunk whose slot this is, its fields
    // in UTF-8 and its Line counted from the chunk's first line, 1.
    virtual void Row(std::size_t slot, const TCsvRow& row) = 0;
    // On the calling thread, in file order: the chunk whose slot this is,
    // and the line of the file its first line is. False ends the reading.
    virtual bool Deliver(std::size_t slot, std::size_t firstLine) = 0;
};

// ReadCsvFile, below, through the work.
void ReadCsvChunks(const std::string& fileName, bool standardInput, const TCsvReading& reading,
                   TCsvChunkWork& work);

template <typename THeader, typename TNewState, typename TTake>
class TChunkStates final : public TCsvChunkWork {
public:
    TChunkStates(THeader& header, TNewState& newState, TTake& take)
        : header_(header), newState_(newState), take_(take) {}
    void Header(const TCsvRow& header, char delimiter) override { header_(header, delimiter); }
    void Begin(std::size_t slotCount) override { states_.Fill(slotCount, newState_); }
    void Row(std::size_t slot, const TCsvRow& row) override { states_[slot].Row(row); }
    bool Deliver(std::size_t slot, std::size_t firstLine) override {
        return take_(states_[slot], firstLine);
    }

private:
    THeader& header_;
    TNewState& newState_;
    TTake& take_;
    katalog::TSlots<decltype(std::declval<TNewState&>()())> states_;
};

}  // namespace detail

// Reads the CSV file, or the standard input: header(row, delimiter) on the
// calling thread for the first row, then the rows into chunk states as above. Lines
// end in LF, CR LF or CR alone; spaces are part of a field, as RFC 4180 has
// it; a leading UTF-8 byte-order mark is skipped. Throws TCsvError naming
// the file (fileName), the line and the field on malformed quoting, on a
// field longer than CsvFieldLimit (none of it kept past the limit) or a row
// longer than 1 MiB, after the rows before it were taken; and where the
// file cannot be read.
template <typename THeader, typename TNewState, typename TTake>
void ReadCsvFile(const std::string& fileName, bool standardInput, const TCsvReading& reading,
                 THeader header, TNewState newState, TTake take) {
    detail::TChunkStates<THeader, TNewState, TTake> work(header, newState, take);
    detail::ReadCsvChunks(fileName, standardInput, reading, work);
}

}  // namespace ktl
