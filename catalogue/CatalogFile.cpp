#include "CatalogFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>
#include <utility>

#include "Platform.h"

namespace katalog {

std::string CatalogFileName = "Types.ktl";

std::filesystem::path PathOf(const std::string& name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string Utf8Name(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

CatalogError::CatalogError(const std::string& fileName, const std::string& reason)
    : std::runtime_error(fileName + ": " + reason), fileName_(fileName) {}

namespace {

constexpr std::size_t WriteBlockSize = 1 << 20;

using platform::CloseFile;
using platform::CreateExclusive;
using platform::OpenForReading;
using platform::SyncFile;
using platform::WriteAll;

const platform::NativeFile NoFile = platform::NoFile();

bool EqualIgnoringAsciiCase(const std::string& left, const std::string& right) {
    return std::equal(
        left.begin(), left.end(), right.begin(), right.end(), [](unsigned char a, unsigned char b) {
            return (a >= 'A' && a <= 'Z' ? a + 32 : a) == (b >= 'A' && b <= 'Z' ? b + 32 : b);
        });
}

std::string RandomSuffix() {
    static std::mt19937_64 generator{std::random_device{}()};
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string suffix;
    for (int index = 0; index < 8; ++index) {
        suffix.push_back(digits[generator() % 36]);
    }
    return suffix;
}

}  // namespace

bool FileExists(const std::string& name) {
    std::error_code error;
    return std::filesystem::is_regular_file(PathOf(name), error);
}

std::string ResolveCatalogName(const std::string& name) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path path = PathOf(name);
    if (fs::exists(fs::symlink_status(path, error)) || !path.has_filename()) {
        return name;
    }
    const fs::path directory = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const std::string wanted = Utf8Name(path.filename());
    std::string match;
    int matches = 0;
    for (fs::directory_iterator entry(directory, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string candidate = Utf8Name(entry->path().filename());
        if (EqualIgnoringAsciiCase(candidate, wanted)) {
            match = candidate;
            ++matches;
        }
    }
    if (matches != 1) {
        return name;
    }
    return path.has_parent_path() ? Utf8Name(path.parent_path() / PathOf(match)) : match;
}

CatalogReader::CatalogReader(std::size_t blockSize, TMode mode)
    : file_(NoFile), blockSize_(std::max(blockSize, RecordSize)), mode_(mode) {}

CatalogReader::~CatalogReader() { Close(); }

bool CatalogReader::IsOpen() const { return file_ != NoFile; }

void CatalogReader::Open() {
    Close();
    fileName_ = CatalogFileName;
    begin_ = end_ = 0;
    fileOffset_ = 0;
    recordsRead_ = 0;
    readersLook_ = false;
    std::string reason;
    long long size = -1;
    file_ = OpenForReading(fileName_, size, reason);
    if (file_ == NoFile) {
        throw CatalogError(fileName_, reason);
    }
    // A block, or room for the whole file and a byte more where that is
    // smaller: a small catalogue costs no large buffer, and one read takes it
    // whole. A file that grows is still read to its end.
    const std::size_t wanted =
        size < 0 || static_cast<unsigned long long>(size) >= blockSize_
            ? blockSize_
            : std::min(blockSize_, (static_cast<std::size_t>(size) / RecordSize + 1) * RecordSize);
    if (!buffer_ || bufferSize_ < wanted) {
        buffer_ = std::make_unique_for_overwrite<unsigned char[]>(wanted);
        bufferSize_ = wanted;
    }
    // Whole blocks of whole records, so that a block read ahead never ends
    // inside a record unless the file does; a small file is not worth a thread.
    if (mode_ == TMode::ReadAhead && blockSize_ % RecordSize == 0 && bufferSize_ == blockSize_ &&
        size >= 0 && static_cast<unsigned long long>(size) >= ReadAheadFromBlocks * blockSize_) {
        // One reader does better to read alone while this thread looks.
        readersLook_ = look_ && lookReaders_ >= 2;
        if (readersLook_) {
            // The readers look at every whole record of their blocks; one
            // that ends the file may end in a fragment, left for the scan.
            const std::size_t slots = LookSlots();
            readAhead_ = std::make_unique<TReadAhead>(
                file_, fileOffset_, blockSize_, lookReaders_, LookAheadBlocks(),
                [this, slots](std::size_t block, const unsigned char* bytes, std::size_t size) {
                    if (size >= RecordSize) {
                        look_(bytes, size / RecordSize, block % slots);
                    }
                });
        } else {
            readAhead_ = std::make_unique<TReadAhead>(file_, fileOffset_, blockSize_,
                                                      TReadAhead::Readers(), ReadAheadBlocks);
        }
    }
}

void CatalogReader::SetLook(TLook look) {
    look_ = std::move(look);
    lookReaders_ = TReadAhead::LookingReaders();
}

std::size_t CatalogReader::LookSlots() const {
    // The blocks' memory and the scan's own block, as TReadAhead counts it.
    return std::max(LookAheadBlocks(), lookReaders_) + 1;
}

std::size_t CatalogReader::LookAheadBlocks() const {
    // A few more than there are readers, so that they keep working while
    // the scan waits for a slow block.
    return std::max(ReadAheadBlocks, lookReaders_ + 2);
}

void CatalogReader::ScanLooked(const std::function<bool(std::size_t slot)>& take) {
    if (!IsOpen()) {
        Fail("the catalogue is not open");
    }
    if (!look_) {
        Fail("the scan has nothing to look with");
    }
    const std::size_t slots = LookSlots();
    while (readAhead_ && TakeBlockReadAhead()) {
        const std::size_t records = end_ / RecordSize;
        begin_ = records * RecordSize;
        recordsRead_ += records;
        if (records == 0) {
            continue;
        }
        if (readersLook_) {
            if (!take(readAhead_->LastTaken() % slots)) {
                return;
            }
        } else {
            LookHere(0, records);
            if (!take(0)) {
                return;
            }
        }
    }
    // Without readers, or after theirs: this thread looks, with slot 0,
    // which no reader uses any longer.
    while (!AtEnd()) {
        const std::size_t records = (end_ - begin_) / RecordSize;
        LookHere(begin_, records);
        begin_ += records * RecordSize;
        recordsRead_ += records;
        if (!take(0)) {
            return;
        }
    }
}

void CatalogReader::LookHere(std::size_t first, std::size_t records) {
    try {
        look_(buffer_.get() + first, records, 0);
    } catch (const std::exception& failure) {
        Fail(failure.what());  // as a reader's failing look does
    }
}

void CatalogReader::Close() {
    readAhead_.reset();  // its thread stops before the file closes
    if (file_ != NoFile) {
        CloseFile(file_);
        file_ = NoFile;
    }
}

void CatalogReader::Fail(const std::string& reason) {
    Close();
    throw CatalogError(fileName_, reason);
}

bool CatalogReader::TakeBlockReadAhead() {
    TReadAhead::TBytes bytes;
    std::size_t size = 0;
    std::string reason;
    const TReadAhead::TResult result = readAhead_->Next(bytes, size, reason);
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
    if (end_ != begin_) {
        Fail("blocks read ahead out of step");
    }
    readAhead_->Recycle(std::exchange(buffer_, std::move(bytes)));
    begin_ = 0;
    end_ = size;
    fileOffset_ += size;
    return true;
}

void CatalogReader::Refill() {
    if (!IsOpen()) {
        Fail("the catalogue is not open");
    }
    while (readAhead_ && end_ - begin_ < RecordSize && TakeBlockReadAhead()) {
    }
    if (end_ - begin_ >= RecordSize) {
        return;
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
#if defined(__GNUC__)
    // Scans touch the start of each record; ask for one a few ahead.
    if (end_ - begin_ >= 9 * RecordSize) {
        __builtin_prefetch(record + 8 * RecordSize);
    }
#endif
    begin_ += RecordSize;
    ++recordsRead_;
    return record;
}

const TPanelType& CatalogReader::ReadNext() {
    DecodeRecord(ReadNextRecord(), record_);
    return record_;
}

CatalogWriter::CatalogWriter(std::string targetName)
    : targetName_(std::move(targetName)), file_(NoFile) {
    std::string reason;
    for (int attempt = 0; attempt < 16 && file_ == NoFile; ++attempt) {
        temporaryName_ = targetName_ + ".tmp-" + RandomSuffix();
        file_ = CreateExclusive(temporaryName_, reason);
    }
    if (file_ == NoFile) {
        throw CatalogError(targetName_, reason);
    }
    pending_.reserve(WriteBlockSize);
}

CatalogWriter::~CatalogWriter() { Discard(); }

void CatalogWriter::Discard() {
    if (file_ != NoFile) {
        CloseFile(file_);
        file_ = NoFile;
    }
    if (!temporaryName_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(PathOf(temporaryName_), ignored);
        temporaryName_.clear();
    }
}

void CatalogWriter::Fail(const std::string& name, const std::string& reason) {
    Discard();
    throw CatalogError(name, reason);
}

void CatalogWriter::Flush() {
    std::string reason;
    if (!WriteAll(file_, pending_.data(), pending_.size(), reason)) {
        Fail(temporaryName_, reason);
    }
    pending_.clear();
}

void CatalogWriter::Append(const RecordBytes& record) {
    if (file_ == NoFile) {
        throw CatalogError(targetName_, "the catalogue is already written");
    }
    pending_.insert(pending_.end(), record.begin(), record.end());
    if (pending_.size() >= WriteBlockSize) {
        Flush();
    }
}

void CatalogWriter::Commit() {
    if (file_ == NoFile) {
        throw CatalogError(targetName_, "the catalogue is already written");
    }
    Flush();
    std::string reason;
    if (!SyncFile(file_, reason)) {
        Fail(temporaryName_, reason);
    }
    CloseFile(file_);
    file_ = NoFile;
    if (!platform::MoveIntoPlace(temporaryName_, targetName_, reason)) {
        Fail(targetName_, reason);
    }
    temporaryName_.clear();
}

void WriteCatalog(const std::string& name, const std::vector<TPanelType>& types) {
    CatalogWriter writer(name);
    for (const TPanelType& type : types) {
        writer.Append(type);
    }
    writer.Commit();
}

}  // namespace katalog
