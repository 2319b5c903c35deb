// The catalogue file: the reader that walks it record by record, the scan
// every query and command reads it with, and the writer that makes
// catalogues for the command line and the tests.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Catalogue.h"
#include "PanelType.h"
#include "Platform.h"
#include "Record.h"

namespace katalog {

class TReadAhead;

// Work a scan does block by block. A block is a run of whole records; a
// large catalogue is shared out among workers a block at a time, each block
// looked at by the worker that read it, into the block's part, while a small
// one is looked at on the calling thread. The parts are then taken on the
// calling thread, the blocks in file order.
class TBlockWork {
public:
    virtual ~TBlockWork() = default;
    // Before the first block: the parts are 0 up to parts - 1, and the
    // catalogue held `records` whole records as it was opened.
    virtual void Begin(std::size_t parts, std::size_t records) = 0;
    // The block's records, count of them. A part is looked into by one
    // thread at a time, and only once it has been taken since.
    virtual void Look(const unsigned char* records, std::size_t count, std::size_t part) = 0;
    // On the calling thread, in file order: the part of the block looked at
    // last. False ends the scan there.
    virtual bool Take(std::size_t part) = 0;
    // True for work that mostly ends part way, such as a search for one
    // record: where only one worker would read, the calling thread reads
    // alone rather than start it.
    virtual bool MostlyEndsEarly() const { return false; }
    // True for work that takes longer to look at a block than to read it,
    // such as checking every field: it gets all the cores, not just enough
    // to keep up with the reading.
    virtual bool LooksLong() const { return false; }
};

// How a scan ended: the whole records read and, once it reached the end,
// the bytes of a trailing fragment.
struct TScanEnd {
    std::size_t Records = 0;
    std::size_t TrailingBytes = 0;
};

// The one scan: opens the catalogue, does the work over its records from
// the first to the end as AtEnd finds it (a file that grows is read to its
// new end, one cut short ends the scan), and closes it on every path out.
// A failing read or Look is a CatalogError naming the catalogue, the blocks
// before it taken.
TScanEnd ScanCatalogue(const TCatalogue& catalogue, TBlockWork& work);

// Walks the catalogue record by record: Open, then ReadNext while !AtEnd,
// then Close. Reads in large blocks; the file's current size is taken
// afresh whenever the block runs out, so a file that grows during a scan is
// read to its new end and one that shrinks ends the scan. The destructor
// closes the file, so every path out of a scan closes it.
class CatalogReader {
public:
    static constexpr std::size_t DefaultBlockSize = RecordSize * 585;  // just under 256 KiB
    // A scan of this many blocks or more is shared out among workers.
    static constexpr std::size_t ScanWorkersFromBlocks = 64;

    explicit CatalogReader(std::size_t blockSize = DefaultBlockSize);
    ~CatalogReader();
    CatalogReader(const CatalogReader&) = delete;
    CatalogReader& operator=(const CatalogReader&) = delete;

    // Opens the catalogue read-only, before its first record.
    void Open(const TCatalogue& catalogue);
    bool AtEnd();
    // The next record, decoded; valid until the next read.
    const TPanelType& ReadNext();
    // The next record's 448 bytes, for scans that decode only some fields;
    // valid until the next read.
    const unsigned char* ReadNextRecord();
    void Close();

    bool IsOpen() const;
    const std::string& FileName() const { return fileName_; }
    std::size_t RecordsRead() const { return recordsRead_; }
    // Once AtEnd is true: the bytes of the trailing fragment, if any.
    std::size_t TrailingBytes() const { return end_ - begin_; }

private:
    friend TScanEnd ScanCatalogue(const TCatalogue& catalogue, TBlockWork& work);
    // The work over the records from here to the end, on workers for the
    // blocks they read and on this thread for the rest. False where the
    // work ended it before the end.
    bool Scan(TBlockWork& work);
    // Puts the next block read ahead in the buffer; false, with the workers
    // gone, once they have read to the end.
    bool TakeBlockReadAhead();
    // Looks at records of the buffer from byte first on, on this thread.
    void LookHere(TBlockWork& work, std::size_t first, std::size_t records);
    void Refill();
    [[noreturn]] void Fail(const std::string& reason);

    platform::NativeFile file_;
    std::string fileName_;
    std::size_t blockSize_;
    long long sizeAtOpen_ = -1;
    std::unique_ptr<TReadAhead> readAhead_;
    std::unique_ptr<unsigned char[]> buffer_;
    std::size_t bufferSize_ = 0;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    unsigned long long fileOffset_ = 0;  // of the byte after those in the buffer
    std::size_t recordsRead_ = 0;
    TPanelType record_;
};

// Writes a catalogue as a whole: records go to a new file beside the target,
// which replaces the target only at Commit, keeping its owner, group and
// mode; a target reached through links is the file they lead to, and the
// links stay. A writer destroyed before Commit, or interrupted, removes its
// file, so a failed or interrupted write never leaves the target
// half-written or missing. Only a regular file is replaced: any other
// target is refused. A Standard target is the standard output, written at
// Commit. Every failure names the target and says it was not written.
class CatalogWriter {
public:
    explicit CatalogWriter(TCatalogue target);
    explicit CatalogWriter(const std::string& targetName) : CatalogWriter(TCatalogue{targetName}) {}
    ~CatalogWriter();
    CatalogWriter(const CatalogWriter&) = delete;
    CatalogWriter& operator=(const CatalogWriter&) = delete;

    void Append(const RecordBytes& record);
    void Append(const TPanelType& type) { Append(EncodeRecord(type)); }
    // Bytes of another kind of file written the same way (a web page).
    void AppendBytes(std::string_view bytes);
    void Commit();

private:
    void Flush();
    void Write(const unsigned char* bytes, std::size_t size);
    void Discard();
    void CopyToStandardOutput();
    [[noreturn]] void Fail(const std::string& reason);

    TCatalogue target_;
    std::string finalName_;  // the file the target's name leads to
    std::string temporaryName_;
    platform::NativeFile file_;
    std::vector<unsigned char> pending_;
    unsigned long long written_ = 0;
    unsigned long long syncing_ = 0;  // the bytes before are on their way to the disk
};

// Writes the records as the catalogue `name`, replacing it atomically.
void WriteCatalog(const std::string& name, const std::vector<TPanelType>& types);

}  // namespace katalog
