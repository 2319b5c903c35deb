#include "CatalogFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>
#include <utility>

#include "Parallel.h"
#include "Platform.h"

namespace katalog {
namespace {

constexpr std::size_t WriteBlockSize = 1 << 20;
constexpr std::size_t DirectWriteSize = 64 << 10;
constexpr std::size_t SyncBlockSize = 8 << 20;

using platform::CloseFile;
using platform::NoFile;

std::string RandomSuffix() {
    // One generator a thread: writers on several threads never share one.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string suffix;
    for (int index = 0; index < 8; ++index) {
        suffix.push_back(digits[generator() % 36]);
    }
    return suffix;
}

}  // namespace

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
    file_ = catalogue.Standard ? platform::OpenStandardInput(reason)
                               : platform::OpenForReading(fileName_, sizeAtOpen_, reason);
    if (file_ == NoFile()) {
        throw CatalogError(fileName_, reason);
    }
    // A block, or room for the whole file and a byte more where that is
    // smaller: a small catalogue costs no large buffer, and one read takes it
    // whole. A file that grows is still read to its end.
    const std::size_t wanted =
        sizeAtOpen_ < 0 || static_cast<unsigned long long>(sizeAtOpen_) >= blockSize_
            ? blockSize_
            : std::min(blockSize_,
                       (static_cast<std::size_t>(sizeAtOpen_) / RecordSize + 1) * RecordSize);
    if (!buffer_ || bufferSize_ < wanted) {
        buffer_ = std::make_unique_for_overwrite<unsigned char[]>(wanted);
        bufferSize_ = wanted;
    }
}

void CatalogReader::Close() {
    readAhead_.reset();  // its workers stop before the file closes
    if (file_ != NoFile()) {
        CloseFile(file_);
        file_ = NoFile();
    }
}

void CatalogReader::Fail(const std::string& reason) {
    Close();
    throw CatalogError(fileName_, reason);
}

void CatalogReader::Refill() {
    if (!IsOpen()) {
        Fail("the catalogue is not open");
    }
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
        if (count == 0) {
            return;
        }
        end_ += static_cast<std::size_t>(count);
        fileOffset_ += static_cast<unsigned long long>(count);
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

bool CatalogReader::Scan(TBlockWork& work) {
    if (!IsOpen()) {
        Fail("the catalogue is not open");
    }
    const std::size_t records =
        sizeAtOpen_ > 0 ? static_cast<std::size_t>(sizeAtOpen_) / RecordSize : 0;
    // Whole blocks of whole records, so that a block read ahead never ends
    // inside a record unless the file does; a small catalogue is not worth
    // a worker.
    const bool large = blockSize_ % RecordSize == 0 && bufferSize_ == blockSize_ &&
                       records >= ScanWorkersFromBlocks * (blockSize_ / RecordSize);
    // Workers that look at the blocks they read: the cores but one, for
    // this thread, at most six where looking is quick (more contend for
    // the memory more than they add). A single worker does better to read
    // alone while this thread looks, so that both cores work.
    const std::size_t workers = Workers(work.LooksLong() ? 64 : 6, 1);
    const bool workersLook = large && workers >= 2;
    if (large && (workersLook || !work.MostlyEndsEarly())) {
        // A few blocks more than there are workers, so that they keep
        // working while the scan waits for a slow block.
        const std::size_t buffers = std::max<std::size_t>(4, workers + 2);
        TReadAhead::TBlockLook look;
        if (workersLook) {
            look = [&work](std::size_t part, const unsigned char* bytes, std::size_t size) {
                // A block that ends the file may end in a fragment, left for the scan.
                if (size >= RecordSize) {
                    work.Look(bytes, size / RecordSize, part);
                }
            };
        }
        readAhead_ = std::make_unique<TReadAhead>(file_, fileOffset_, blockSize_, workers, buffers,
                                                  std::move(look));
    }
    work.Begin(workersLook ? readAhead_->Parts() : 1, records);
    if (readAhead_) {
        readAhead_->Start();
    }
    while (readAhead_ && TakeBlockReadAhead()) {
        const std::size_t count = end_ / RecordSize;
        begin_ = count * RecordSize;
        recordsRead_ += count;
        if (count == 0) {
            continue;
        }
        std::size_t part = 0;
        if (workersLook) {
            part = readAhead_->PartOfLastTaken();
        } else {
            LookHere(work, 0, count);
        }
        if (!work.Take(part)) {
            return false;
        }
    }
    // Without workers, or after theirs: this thread looks, into part 0,
    // which no worker uses any longer.
    while (!AtEnd()) {
        const std::size_t count = (end_ - begin_) / RecordSize;
        LookHere(work, begin_, count);
        begin_ += count * RecordSize;
        recordsRead_ += count;
        if (!work.Take(0)) {
            return false;
        }
    }
    return true;
}

void CatalogReader::LookHere(TBlockWork& work, std::size_t first, std::size_t count) {
    try {
        work.Look(buffer_.get() + first, count, 0);
    } catch (const std::bad_alloc&) {
        Fail(TReadAhead::NoMemory);  // as a worker's failing look does
    } catch (const std::exception& failure) {
        Fail(failure.what());  // as a worker's failing look does
    }
}

bool CatalogReader::TakeBlockReadAhead() {
    const bool emptied = end_ == begin_;
    std::size_t size = 0;
    std::string reason;
    const TReadAhead::TResult result = readAhead_->Next(buffer_, size, reason);
    if (result == TReadAhead::TResult::Failed) {
        Fail(reason);
    }
    if (result == TReadAhead::TResult::End) {
        // What the file holds now is read from just after the last block,
        // on this thread: a file that grew is read to its new end.
        readAhead_.reset();
        return false;
    }
    // Blocks are whole records; only the last can end in a fragment.
    if (!emptied) {
        Fail("blocks read ahead out of step");
    }
    begin_ = 0;
    end_ = size;
    fileOffset_ += size;
    return true;
}

TScanEnd ScanCatalogue(const TCatalogue& catalogue, TBlockWork& work) {
    CatalogReader reader;
    reader.Open(catalogue);
    const bool reachedEnd = reader.Scan(work);
    const TScanEnd end{reader.RecordsRead(), reachedEnd ? reader.TrailingBytes() : 0};
    reader.Close();
    return end;
}

namespace {

// The file a name leads to through any links, so that a link to a
// catalogue stays a link and its catalogue is replaced.
std::filesystem::path FinalTarget(const std::string& name) {
    namespace fs = std::filesystem;
    fs::path path = PathOf(name);
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error))) {
            return path;
        }
        const fs::path target = fs::read_symlink(path, error);
        if (error) {
            throw CatalogError(name, error.message() + "; it was not written");
        }
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    throw CatalogError(name, "Too many levels of symbolic links; it was not written");
}

// What stands in the way of a catalogue at path, if anything: only a
// regular file is replaced.
std::string NotAFile(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    switch (fs::status(path, error).type()) {
        case fs::file_type::not_found:
        case fs::file_type::regular:
            return {};
        case fs::file_type::directory:
            return "Is a directory";
        case fs::file_type::character:
        case fs::file_type::block:
            return "Is a device";
        case fs::file_type::fifo:
            return "Is a named pipe";
        case fs::file_type::socket:
            return "Is a socket";
        default:
            return error ? error.message() : "Is not a regular file";
    }
}

// The name of the new file beside the target: the target's own, cut where
// it must be so that the whole fits wherever the target's name fits.
std::string TemporaryName(const std::filesystem::path& target) {
    constexpr std::size_t NameMaximum = 255;
    const std::string suffix = ".tmp-" + RandomSuffix();
    std::string name = Utf8Name(target.filename());
    if (name.size() + suffix.size() > NameMaximum) {
        std::size_t keep = NameMaximum - suffix.size();
        // Not inside a character of several bytes.
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) {
            --keep;
        }
        name.resize(keep);
    }
    return Utf8Name(target.parent_path() / PathOf(name + suffix));
}

}  // namespace

CatalogWriter::CatalogWriter(TCatalogue target) : target_(std::move(target)), file_(NoFile()) {
    namespace fs = std::filesystem;
    fs::path place;
    if (target_.Standard) {
        // Held aside until every record is in, so that a failure writes nothing.
        std::error_code error;
        place = fs::temp_directory_path(error) / "katalog.ktl";
    } else {
        place = FinalTarget(target_.FileName);
        if (const std::string refused = NotAFile(place); !refused.empty()) {
            throw CatalogError(target_.FileName, refused + "; it was not written");
        }
        finalName_ = Utf8Name(place);
    }
    std::string reason;
    for (int attempt = 0; attempt < 16 && file_ == NoFile(); ++attempt) {
        temporaryName_ = TemporaryName(place);
        file_ = platform::CreateExclusive(temporaryName_, reason);
    }
    if (file_ == NoFile()) {
        temporaryName_.clear();
        throw CatalogError(target_.FileName, reason + "; it was not written");
    }
    platform::RemoveOnInterrupt(temporaryName_);
    if (!target_.Standard && FileExists(finalName_)) {
        platform::KeepOwnerAndMode(file_, finalName_);
    }
    pending_.reserve(WriteBlockSize);
}

CatalogWriter::~CatalogWriter() { Discard(); }

void CatalogWriter::Discard() {
    if (file_ != NoFile()) {
        CloseFile(file_);
        file_ = NoFile();
    }
    if (!temporaryName_.empty()) {
        platform::RemoveOnInterrupt("");
        std::error_code ignored;
        std::filesystem::remove(PathOf(temporaryName_), ignored);
        temporaryName_.clear();
    }
}

void CatalogWriter::Fail(const std::string& reason) {
    Discard();
    throw CatalogError(target_.FileName, reason + "; it was not written");
}

void CatalogWriter::Flush() {
    Write(pending_.data(), pending_.size());
    pending_.clear();
}

void CatalogWriter::Write(const unsigned char* bytes, std::size_t size) {
    std::string reason;
    if (!platform::WriteAll(file_, bytes, size, reason)) {
        Fail(reason);
    }
    // The disk gets to work on a large file while the rest is still made.
    written_ += size;
    if (written_ - syncing_ >= SyncBlockSize) {
        platform::StartSyncing(file_, syncing_, written_ - syncing_);
        syncing_ = written_;
    }
}

void CatalogWriter::Append(const RecordBytes& record) {
    AppendBytes({reinterpret_cast<const char*>(record.data()), record.size()});
}

void CatalogWriter::AppendBytes(std::string_view bytes) {
    if (file_ == NoFile()) {
        throw CatalogError(target_.FileName, "the catalogue is already written");
    }
    if (bytes.size() >= DirectWriteSize) {
        // Large enough to be written as it stands, after what is pending.
        if (!pending_.empty()) {
            Flush();
        }
        Write(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        return;
    }
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    if (pending_.size() >= WriteBlockSize) {
        Flush();
    }
}

void CatalogWriter::Commit() {
    if (file_ == NoFile()) {
        throw CatalogError(target_.FileName, "the catalogue is already written");
    }
    Flush();
    std::string reason;
    if (!platform::SyncFile(file_, reason)) {
        Fail(reason);
    }
    CloseFile(file_);
    file_ = NoFile();
    if (target_.Standard) {
        CopyToStandardOutput();
        Discard();
        return;
    }
    if (!platform::MoveIntoPlace(temporaryName_, finalName_, reason)) {
        Fail(reason);
    }
    platform::RemoveOnInterrupt("");
    temporaryName_.clear();
}

void CatalogWriter::CopyToStandardOutput() {
    std::string reason;
    long long size = -1;
    file_ = platform::OpenForReading(temporaryName_, size, reason);
    if (file_ == NoFile()) {
        Fail(reason);
    }
    std::vector<unsigned char> block(WriteBlockSize);
    for (unsigned long long offset = 0;;) {
        const long long count = platform::ReadAt(file_, offset, block.data(), block.size(), reason);
        if (count < 0) {
            Fail(reason);
        }
        if (count == 0) {
            break;
        }
        if (!platform::WriteAll(platform::StandardOutput(), block.data(),
                                static_cast<std::size_t>(count), reason)) {
            Fail(reason);
        }
        offset += static_cast<unsigned long long>(count);
    }
}

void WriteCatalog(const std::string& name, const std::vector<TPanelType>& types) {
    CatalogWriter writer(name);
    for (const TPanelType& type : types) {
        writer.Append(type);
    }
    writer.Commit();
}

}  // namespace katalog
