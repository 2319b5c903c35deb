/*
 * Reads a catalogue through one buffer, in which begin_ to end_ are the unread bytes and
 * fileOffset_ is where the next read of the file starts. Open must come first, and looks at the
 * file's start before a record is handed out. The reading methods go through AtEnd, which calls
 * Refill when less than a whole record is left. The pointers and spans they return point into that
 * buffer, so a later refill can overwrite them.
 */
#include "CatalogReader.h"

#include <algorithm>
#include <cstring>

namespace katalog {

using platform::CloseFile;
using platform::NoFile;

// The block has room for at least one record, as Refill reads on until the buffer holds a whole
// one.
CatalogReader::CatalogReader(std::size_t blockSize)
    : file_(NoFile()), blockSize_(std::max(blockSize, RecordSize)) {}

CatalogReader::~CatalogReader() { Close(); }

bool CatalogReader::IsOpen() const { return file_ != NoFile(); }

void CatalogReader::Open(const TCatalogue& catalogue) {
    Close();
    fileName_ = catalogue.FileName;
    begin_ = end_ = 0;
    fileOffset_ = 0;
    recordsRead_ = 0;
    std::string reason;
    sizeAtOpen_ = -1;
    file_ = catalogue.StandardStream ? platform::OpenStandardInput(reason)
                                     : platform::OpenForReading(fileName_, sizeAtOpen_, reason);
    if (file_ == NoFile()) {
        throw TCatalogueError(fileName_, reason);
    }
    // A block, or room for the whole file and a byte more where that is
    // smaller: a small catalogue costs no large buffer, and one read takes it
    // whole. A file that grows is still read to its end.
    const std::size_t wanted =
        sizeAtOpen_ < 0 || static_cast<unsigned long long>(sizeAtOpen_) >= blockSize_
            ? blockSize_
            : std::min(blockSize_,
                       (static_cast<std::size_t>(sizeAtOpen_) / RecordSize + 1) * RecordSize);
    // With the default block, a file of 1000 bytes gets 1000 / 448 + 1 = 3 records of room, 1344
    // bytes. A buffer left from an earlier Open is kept if it is large enough.
    if (!buffer_ || bufferSize_ < wanted) {
        buffer_ = std::make_unique_for_overwrite<unsigned char[]>(wanted);
        bufferSize_ = wanted;
    }
    // A CSV given where a catalogue belongs would read as junk records: it
    // is looked at as it is opened, a pipe by its first read; one too short
    // to hold a record holds none to misread.
    LookAtTheStart();
}

// Where the size is unknown the look goes through Refill, which keeps the bytes for the reading.
// Otherwise the start is read into a local array at explicit offsets, so the buffer and
// fileOffset_ stay as Open set them.
void CatalogReader::LookAtTheStart() {
    if (sizeAtOpen_ < 0) {
        lookedAtStart_ = true;
        Refill();
    } else if (sizeAtOpen_ >= static_cast<long long>(RecordSize)) {
        unsigned char start[TextLookedAt];
        std::size_t count = 0;
        std::string reason;
        while (count < sizeof start) {
            const long long read =
                platform::ReadAt(file_, count, start + count, sizeof start - count, reason);
            if (read < 0) {
                Fail(reason);
            }
            if (read == 0) {
                break;
            }
            count += static_cast<std::size_t>(read);
        }
        if (LooksLikeText(start, count, sizeAtOpen_)) {
            Fail(NotACatalogueReason(fileName_));
        }
    }
}

void CatalogReader::Close() {
    if (file_ != NoFile()) {
        CloseFile(file_);
        file_ = NoFile();
    }
}

// Closes before throwing, so a caller that catches the error holds a closed reader; fileName_
// outlives Close.
void CatalogReader::Fail(const std::string& reason) {
    Close();
    throw TCatalogueError(fileName_, reason);
}

void CatalogReader::Refill() {
    if (!IsOpen()) {
        Fail("the catalogue is not open");
    }
    // Moves the unread tail to the front to make room behind it; the two ranges can overlap, hence
    // memmove.
    if (begin_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    while (end_ < RecordSize) {
        std::string reason;
        const long long count =
            platform::ReadAt(file_, fileOffset_, buffer_.get() + end_, bufferSize_ - end_, reason);
        if (count < 0) {
            Fail(reason);
        }
        // A fragment under 448 bytes may stay in the buffer; the next AtEnd asks the file again,
        // which is how growth is noticed.
        if (count == 0) {
            return;
        }
        end_ += static_cast<std::size_t>(count);
        fileOffset_ += static_cast<unsigned long long>(count);
    }
    // The two are equal only while the buffer still starts at the file's first byte.
    if (lookedAtStart_ && fileOffset_ == end_) {
        lookedAtStart_ = false;
        if (end_ >= RecordSize && LooksLikeText(buffer_.get(), end_, -1)) {
            Fail(NotACatalogueReason(fileName_));
        }
    }
}

bool CatalogReader::AtEnd() {
    if (end_ - begin_ >= RecordSize) {
        return false;
    }
    Refill();
    return end_ - begin_ < RecordSize;
}

const unsigned char* CatalogReader::ReadNextRecord() {
    if (AtEnd()) {
        Fail("read past the last record");
    }
    const unsigned char* record = buffer_.get() + begin_;
    begin_ += RecordSize;
    ++recordsRead_;
    return record;
}

const TPanelType& CatalogReader::ReadNext() {
    DecodeRecord(ReadNextRecord(), record_);
    return record_;
}

// With 1000 unread bytes it hands out 2 records, 896 bytes, and leaves 104 for the next Refill to
// move to the front.
std::span<const unsigned char> CatalogReader::ReadNextRecords() {
    if (AtEnd()) {
        return {};
    }
    const std::size_t count = (end_ - begin_) / RecordSize;
    const unsigned char* first = buffer_.get() + begin_;
    begin_ += count * RecordSize;
    recordsRead_ += count;
    return {first, count * RecordSize};
}

std::size_t CatalogReader::RecordsAtOpen() const {
    return sizeAtOpen_ > 0 ? static_cast<std::size_t>(sizeAtOpen_) / RecordSize : 0;
}

// Drops what is buffered, so the next AtEnd reads from the new offset: 3 records give 1344.
// RecordsRead then counts the skipped records too.
void CatalogReader::ReadOnAfter(std::size_t records) {
    begin_ = end_ = 0;
    fileOffset_ = static_cast<unsigned long long>(records) * RecordSize;
    recordsRead_ = records;
}

}  // namespace katalog
