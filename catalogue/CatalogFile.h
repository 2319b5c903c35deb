// The catalogue file: its name, the reader every scan walks it with, and the
// writer that makes catalogues for the command line and the tests.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "PanelType.h"
#include "Platform.h"
#include "ReadAhead.h"
#include "Record.h"

namespace katalog {

// The catalogue every Open uses; relative names resolve against the current
// directory. The window sets it to "Types.ktl" when it is first shown.
extern std::string CatalogFileName;

// Names are UTF-8 throughout the program: a name as the platform's path,
// and a path back as a name.
std::filesystem::path PathOf(const std::string& name);
std::string Utf8Name(const std::filesystem::path& path);

// Every input/output failure of the catalogue: the file's name and the
// operating system's reason, as in "Types.ktl: No such file or directory".
class CatalogError : public std::runtime_error {
public:
    CatalogError(const std::string& fileName, const std::string& reason);
    const std::string& FileName() const { return fileName_; }

private:
    std::string fileName_;
};

// True for a regular file, also one reached through a link; false for a
// directory, a link that leads nowhere, and nothing at all.
bool FileExists(const std::string& name);

// The name itself when an entry of that exact name exists; otherwise the one
// entry of its directory whose name matches without regard to letter case,
// if there is exactly one (catalogues copied from Windows media are often
// upper-case); otherwise the name unchanged.
std::string ResolveCatalogName(const std::string& name);

// Walks the catalogue record by record: Open, then ReadNext while !AtEnd,
// then Close. Reads in large blocks; the file's current size is taken
// afresh whenever the block runs out, so a file that grows during a scan is
// read to its new end and one that shrinks ends the scan. The destructor
// closes the file, so every path out of a scan closes it.
class CatalogReader {
public:
    static constexpr std::size_t DefaultBlockSize = RecordSize * 1170;  // just under 512 KiB

    // With ReadAhead, a catalogue of 32 blocks or more is read on threads
    // of their own, a few blocks ahead of the scan, so that reading and
    // decoding overlap. The file's size is still taken afresh when the
    // blocks run out, so a file that grows is read to its new end; one cut
    // short ends the scan after the blocks already read ahead.
    enum class TMode { Plain, ReadAhead };
    // Below this many blocks a scan is not worth the threads.
    static constexpr std::size_t ReadAheadFromBlocks = 32;
    // How many blocks are read ahead at most.
    static constexpr std::size_t ReadAheadBlocks = 4;

    explicit CatalogReader(std::size_t blockSize = DefaultBlockSize, TMode mode = TMode::Plain);
    ~CatalogReader();
    CatalogReader(const CatalogReader&) = delete;
    CatalogReader& operator=(const CatalogReader&) = delete;

    // Work on consecutive whole records, for scans that spread it over the
    // reading threads: `count` records from `records`, into the caller's
    // slot `slot`. Set before Open.
    using TLook =
        std::function<void(const unsigned char* records, std::size_t count, std::size_t slot)>;
    void SetLook(TLook look);
    // Once the look is set: the slots it can be given, 0 up to LookSlots() - 1.
    std::size_t LookSlots() const;

    // Opens CatalogFileName read-only, before its first record.
    void Open();
    bool AtEnd();
    // The next record, decoded; valid until the next read.
    const TPanelType& ReadNext();
    // The next record's 448 bytes, for scans that decode only some fields;
    // valid until the next read.
    const unsigned char* ReadNextRecord();
    void Close();

    // Instead of walking the records: runs the look over the records from
    // here to the end, on the reading threads for the blocks they read and
    // on this thread for the rest, and calls take with each look's slot, in
    // file order, on this thread, before the next look to that slot. Ends
    // at the file's end, or once take returns false. The end of the file
    // is found as AtEnd finds it; a failing look fails the scan.
    void ScanLooked(const std::function<bool(std::size_t slot)>& take);

    bool IsOpen() const;
    const std::string& FileName() const { return fileName_; }
    std::size_t RecordsRead() const { return recordsRead_; }
    // Once AtEnd is true: the bytes of the trailing fragment, if any.
    std::size_t TrailingBytes() const { return end_ - begin_; }

private:
    void Refill();
    // Puts the next block read ahead in the buffer; false, with the readers
    // gone, once they have read to the end.
    bool TakeBlockReadAhead();
    // Looks at records of the buffer from byte first on, on this thread.
    void LookHere(std::size_t first, std::size_t records);
    // How many blocks a looked scan reads ahead at most.
    std::size_t LookAheadBlocks() const;
    [[noreturn]] void Fail(const std::string& reason);

    platform::NativeFile file_;
    std::string fileName_;
    std::size_t blockSize_;
    TMode mode_;
    TLook look_;
    std::size_t lookReaders_ = 1;  // as the cores were when the look was set
    bool readersLook_ = false;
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
// which replaces the target only at Commit. A writer destroyed before Commit
// removes its file, so a failed or interrupted write never leaves the target
// half-written or missing.
class CatalogWriter {
public:
    explicit CatalogWriter(std::string targetName);
    ~CatalogWriter();
    CatalogWriter(const CatalogWriter&) = delete;
    CatalogWriter& operator=(const CatalogWriter&) = delete;

    void Append(const RecordBytes& record);
    void Append(const TPanelType& type) { Append(EncodeRecord(type)); }
    void Commit();

private:
    void Flush();
    void Discard();
    [[noreturn]] void Fail(const std::string& name, const std::string& reason);

    std::string targetName_;
    std::string temporaryName_;
    platform::NativeFile file_;
    std::vector<unsigned char> pending_;
};

// Writes the records as the catalogue `name`, replacing it atomically.
void WriteCatalog(const std::string& name, const std::vector<TPanelType>& types);

}  // namespace katalog
