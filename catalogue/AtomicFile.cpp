/*
 * Bytes travel from Append through a pending block to Flush and Write, into a new file under a
 * random temporary name; Commit syncs and closes that file, then moves it over the target or
 * copies it to standard output. The open handle and the temporary name are the shared state: while
 * either is set, Discard has something to undo. Fail and the destructor both go through Discard.
 * Appends come first and Commit once at the end, since after it the handle is gone and either call
 * throws.
 */
#include "AtomicFile.h"

#include <filesystem>
#include <random>
#include <system_error>
#include <utility>

namespace katalog {

using platform::CloseFile;
using platform::NoFile;

namespace {

// Small appends gather to 1 MiB before a write, pieces of 64 KiB or more skip that buffer, and
// syncing is started for every 8 MiB or more written.
constexpr std::size_t WriteBlockSize = 1 << 20;
constexpr std::size_t DirectWriteSize = 64 << 10;
constexpr std::size_t SyncBlockSize = 8 << 20;

std::string RandomSuffix() {
    // One generator a thread: writers on several threads never share one.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string suffix;
    for (int index = 0; index < 8; ++index) {
        // The modulus equals the number of characters in digits, so the terminating null is never
        // picked.
        suffix.push_back(digits[generator() % 36]);
    }
    return suffix;
}

}  // namespace

namespace {

// The file a name leads to through any links, so that a link to a
// catalogue stays a link and its catalogue is replaced.
std::filesystem::path FinalTarget(const std::string& name) {
    namespace fs = std::filesystem;
    fs::path path = PathOf(name);
    // The bound ends a ring of links, such as a to b and back to a, which would otherwise be
    // followed forever.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        // A path that does not exist is no symlink either, so a new name, or the missing end of a
        // dangling link, is returned as the place to create.
        if (!fs::is_symlink(fs::symlink_status(path, error))) {
            return path;
        }
        const fs::path target = fs::read_symlink(path, error);
        if (error) {
            throw TCatalogueError(name, error.message() + "; it was not written");
        }
        // A relative link counts from the folder that holds it: /data/a.ktl leading to old/b.ktl
        // gives /data/old/b.ktl, whatever the current folder is.
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    throw TCatalogueError(name, "Too many levels of symbolic links; it was not written");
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
            // A status that could not be read ends here with error set, and its message tells more
            // than the type would.
            return error ? error.message() : "Is not a regular file";
    }
}

// The name of the new file beside the target: the target's own, cut where
// it must be so that the whole fits wherever the target's name fits.
std::string TemporaryName(const std::filesystem::path& target) {
    constexpr std::size_t NameMaximum = 255;
    const std::string suffix = ".tmp-" + RandomSuffix();
    std::string name = Utf8Name(target.filename());
    // The suffix takes 13 bytes, so a name of up to 242 bytes stays whole and a longer one is cut
    // to 242 or just under. If a two-byte character fills bytes 241 and 242, name[242] is its
    // second byte, and keep steps back to 241 to drop both.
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

TAtomicFile::TAtomicFile(TCatalogue target) : target_(std::move(target)), file_(NoFile()) {
    namespace fs = std::filesystem;
    fs::path place;
    if (target_.StandardStream) {
        // Held aside until every record is in, so that a failure writes nothing.
        std::error_code error;
        // On an error the folder comes back empty, which leaves a plain name in the current
        // folder. The name is only a pattern, as TemporaryName adds the suffix.
        place = fs::temp_directory_path(error) / "katalog.ktl";
    } else {
        place = FinalTarget(target_.FileName);
        if (const std::string refused = NotAFile(place); !refused.empty()) {
            throw TCatalogueError(target_.FileName, refused + "; it was not written");
        }
        finalName_ = Utf8Name(place);
    }
    std::string reason;
    // Each attempt draws a new suffix, so a name that is already taken is not tried again on
    // purpose.
    for (int attempt = 0; attempt < 16 && file_ == NoFile(); ++attempt) {
        temporaryName_ = TemporaryName(place);
        file_ = platform::CreateExclusive(temporaryName_, reason);
    }
    if (file_ == NoFile()) {
        temporaryName_.clear();
        throw TCatalogueError(target_.FileName, reason + "; it was not written");
    }
    platform::RemoveOnInterrupt(temporaryName_);
    if (!target_.StandardStream && FileExists(finalName_)) {
        platform::KeepOwnerAndMode(file_, finalName_);
    }
    pending_.reserve(WriteBlockSize);
}

TAtomicFile::~TAtomicFile() { Discard(); }

// Does nothing when repeated or after a successful Commit, as both members are then empty. The
// file is closed before it is removed, because some platforms refuse to delete an open one.
void TAtomicFile::Discard() {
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

void TAtomicFile::Fail(const std::string& reason) {
    Discard();
    throw TCatalogueError(target_.FileName, reason + "; it was not written");
}

void TAtomicFile::Flush() {
    Write(pending_.data(), pending_.size());
    // Clearing keeps the vector's capacity, so the next block reuses the same memory.
    pending_.clear();
}

void TAtomicFile::Write(const unsigned char* bytes, std::size_t size) {
    std::string reason;
    if (!platform::WriteAll(file_, bytes, size, reason)) {
        Fail(reason);
    }
    // The disk gets to work on a large file while the rest is still made.
    written_ += size;
    // With writes of 3 MiB, the third brings the unsynced part to 9 MiB: bytes 0 to 9 MiB are
    // handed over, and the next range starts at 9 MiB.
    if (written_ - syncing_ >= SyncBlockSize) {
        platform::StartSyncing(file_, syncing_, written_ - syncing_);
        syncing_ = written_;
    }
}

void TAtomicFile::Append(const TRecordBytes& record) {
    Append(std::string_view{reinterpret_cast<const char*>(record.data()), record.size()});
}

void TAtomicFile::Append(std::string_view bytes) {
    if (file_ == NoFile()) {
        throw TCatalogueError(target_.FileName, "the file is already written");
    }
    if (bytes.size() >= DirectWriteSize) {
        // Large enough to be written as it stands, after what is pending.
        if (!pending_.empty()) {
            // Without this flush the large piece would land in the file ahead of bytes appended
            // before it.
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

void TAtomicFile::Commit() {
    if (file_ == NoFile()) {
        throw TCatalogueError(target_.FileName, "the file is already written");
    }
    Flush();
    std::string reason;
    // The contents are synced before the move, so that the target's name does not come to stand
    // for data the disk has yet to receive.
    if (!platform::SyncFile(file_, reason)) {
        Fail(reason);
    }
    CloseFile(file_);
    file_ = NoFile();
    if (target_.StandardStream) {
        CopyToStandardOutput();
        Discard();
        return;
    }
    if (!platform::MoveIntoPlace(temporaryName_, finalName_, reason)) {
        Fail(reason);
    }
    platform::RemoveOnInterrupt("");
    // The temporary name now belongs to no file of this writer; cleared, it leaves the destructor
    // nothing to remove.
    temporaryName_.clear();
}

void TAtomicFile::CopyToStandardOutput() {
    std::string reason;
    long long size = -1;
    // Reusing file_ lets Fail and Discard close this reading handle as they do the writing one.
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
        // Advances by what was actually read, so a short read loses nothing; only a count of zero
        // ends the copy.
        offset += static_cast<unsigned long long>(count);
    }
}

// If encoding or appending throws, the writer's destructor removes the unfinished file and the old
// catalogue stays. An empty list still commits, leaving an empty catalogue.
void WriteCatalogue(const std::string& name, const std::vector<TPanelType>& types) {
    TAtomicFile file(name);
    for (const TPanelType& type : types) {
        file.Append(EncodeRecord(type));
    }
    file.Commit();
}

}  // namespace katalog
