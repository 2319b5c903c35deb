#include "Scan.h"

#include <algorithm>
#include <exception>
#include <new>
#include <optional>
#include <string>

#include "CatalogReader.h"
#include "ReadAhead.h"

namespace katalog::detail {
namespace {

// A look on the calling thread fails the scan as a reader's does. The
// failure is thrown, not the reader's, so that any read-ahead stops before
// the reader closes the file.
void GatherHere(const CatalogReader& reader, TBlockWork& work, const unsigned char* records,
                std::size_t count) {
    try {
        work.Gather(records, count, 0);
    } catch (const std::bad_alloc&) {
        throw TCatalogueError(reader.FileName(), TReadAhead::NoMemory);
    } catch (const std::exception& failure) {
        throw TCatalogueError(reader.FileName(), failure.what());
    }
}

// The blocks read ahead, taken in file order; false where take ended the
// scan. Readers that look at the blocks they read, more of them where
// looking takes long. A single reader, on one core, does better to read
// alone while this thread looks. A few blocks beside the readers' keep
// them working while the scan waits for a slow block, and keep the scan
// working while a reader that slept is woken (on a virtual machine that
// takes a millisecond or more); more bought no speed where measured (eight
// to 48 blocks, a million types, two cores and fifteen). A reader gives a
// block's memory back once it has looked at it, and the blocks waiting to
// be taken hold only their states: the readers touch a block's memory
// each, which the next read finds in the cache.
bool TakeReadAhead(CatalogReader& reader, TBlockWork& work, std::size_t records, std::size_t& taken,
                   std::size_t blockSize) {
    const std::size_t readers = ScanReaders();
    const bool readersLook = readers >= 2;
    TReadAhead::TBlockGather gather;
    if (readersLook) {
        gather = [&work](std::size_t slot, const unsigned char* bytes, std::size_t size) {
            // A block that ends the file may end in a fragment, left for the scan.
            if (size >= RecordSize) {
                work.Gather(bytes, size / RecordSize, slot);
            }
        };
    }
    TReadAhead ahead(reader.File(), 0, blockSize,
                     TReadAhead::TWorkers{readersLook ? ScanReadersAtFirst() : 1, readers},
                     std::max(TReadAhead::FewestBuffers, readers + TReadAhead::SpareBuffers),
                     std::move(gather));
    work.Begin(readersLook ? ahead.Slots() : 1, records);
    // No reader could start (the system is out of threads): the caller
    // reads alone.
    if (!ahead.Start()) {
        return true;
    }
    // Readers that look keep the blocks' memory: the scan holds none.
    TReadAhead::TBytes block;
    if (!readersLook) {
        block = std::make_unique_for_overwrite<unsigned char[]>(blockSize);
    }
    for (;;) {
        std::size_t size = 0;
        std::string reason;
        const TReadAhead::TResult result = ahead.Next(block, size, reason);
        if (result == TReadAhead::TResult::Failed) {
            throw TCatalogueError(reader.FileName(), reason);
        }
        const std::size_t count = size / RecordSize;
        if (result == TReadAhead::TResult::End || count == 0) {
            return true;
        }
        if (!readersLook) {
            GatherHere(reader, work, block.get(), count);
        }
        taken += count;
        if (!work.Deliver(readersLook ? ahead.SlotOfLastTaken() : 0)) {
            return false;
        }
    }
}

}  // namespace

TScanEnd ScanBlocks(const TCatalogue& catalogue, TBlockWork& work, std::size_t blockSize) {
    CatalogReader reader(blockSize);
    reader.Open(catalogue);
    const std::size_t records = reader.RecordsAtOpen();
    if (records < ScanReadAheadFromBlocks * (CatalogReader::DefaultBlockSize / RecordSize)) {
        work.Begin(1, records);
    } else {
        std::size_t taken = 0;
        if (!TakeReadAhead(reader, work, records, taken, blockSize)) {
            return {taken, 0};
        }
        // What the file holds now is read from just after the last whole
        // record, on this thread: a file that grew is read to its new end.
        reader.ReadOnAfter(taken);
        work.Renew(0);
    }
    // Without readers, or after theirs: this thread looks, into slot 0,
    // which no reader uses any longer.
    for (;;) {
        const std::span<const unsigned char> block = reader.ReadNextRecords();
        if (block.empty()) {
            break;
        }
        GatherHere(reader, work, block.data(), block.size() / RecordSize);
        if (!work.Deliver(0)) {
            return {reader.RecordsRead(), 0};
        }
    }
    const TScanEnd end{reader.RecordsRead(), reader.TrailingBytes()};
    reader.Close();
    return end;
}

}  // namespace katalog::detail
