// The reader that walks a catalogue file record by record.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>

#include "Catalogue.h"
#include "PanelType.h"
#include "Platform.h"
#include "Record.h"

namespace katalog {

// Walks the catalogue record by record: Open, then ReadNext while !AtEnd,
// then Close. Reads in large blocks; the file's current size is taken
// afresh whenever the block runs out, so a file that grows during a scan is
// read to its new end and one that shrinks ends the scan. The destructor
// closes the file, so every path out of a scan closes it.
class CatalogReader {
public:
    static constexpr std::size_t DefaultBlockSize = RecordSize * 585;  // just under 256 KiB

    explicit CatalogReader(std::size_t blockSize = DefaultBlockSize);
    ~CatalogReader();
    CatalogReader(const CatalogReader&) = delete;
    CatalogReader& operator=(const CatalogReader&) = delete;

    // Opens the catalogue read-only, before its first record. A file that
    // looks like text (a CSV) is refused, as is a pipe whose first bytes do.
    void Open(const TCatalogue& catalogue);
    bool AtEnd();
    // The next record, decoded; valid until the next read.
    const TPanelType& ReadNext();
    // The next record's 448 bytes, for scans that decode only some fields;
    // valid until the next read.
    const unsigned char* ReadNextRecord();
    // Every whole record the buffer holds from the next on, at least one,
    // read in as AtEnd does; empty at the end. Valid until the next read.
    std::span<const unsigned char> ReadNextRecords();
    void Close();

    bool IsOpen() const;
    const std::string& FileName() const { return fileName_; }
    std::size_t RecordsRead() const { return recordsRead_; }
    // Once AtEnd is true: the bytes of the trailing fragment, if any.
    std::size_t TrailingBytes() const { return end_ - begin_; }

    // For a scan that reads the blocks by other means: the open file, the
    // whole records it held as it was opened (0 where that cannot be told,
    // as for a pipe), and reading on after the first `records` records.
    platform::NativeFile File() const { return file_; }
    std::size_t RecordsAtOpen() const;
    void ReadOnAfter(std::size_t records);

private:
    void Refill();
    // Refuses a file whose start looks like text.
    void LookAtTheStart();
    [[noreturn]] void Fail(const std::string& reason);

    platform::NativeFile file_;
    std::string fileName_;
    std::size_t blockSize_;
    long long sizeAtOpen_ = -1;
    std::unique_ptr<unsigned char[]> buffer_;
    std::size_t bufferSize_ = 0;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    unsigned long long fileOffset_ = 0;  // of the byte after those in the buffer
    std::size_t recordsRead_ = 0;
    bool lookedAtStart_ = false;  // a pipe's start, to be looked at as it is first read
    TPanelType record_;
};

}  // namespace katalog
