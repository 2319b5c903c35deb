/*
 * Handles catalogue files by name: turns UTF-8 names into paths and back, takes a file's state,
 * tells text from records and finds a file whose name differs only in letter case. The look at a
 * named file reads up to 3584 bytes from its start, closes it and leaves the verdict to the
 * overload that takes bytes. Lookups that find nothing give a plain answer: false, an empty state
 * or the name unchanged.
 */
#include "Catalogue.h"

#include <algorithm>
#include <initializer_list>
#include <span>
#include <system_error>
#include <vector>

#include "Letters.h"
#include "Platform.h"
#include "Record.h"
#include "Utf8.h"

namespace katalog {

// Through char8_t the bytes are taken as UTF-8, where a plain char string would be read in the
// platform's own narrow encoding.
std::filesystem::path PathOf(const std::string& name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string Utf8Name(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

TCatalogueError::TCatalogueError(const std::string& fileName, const std::string& reason)
    : std::runtime_error(fileName + ": " + reason), fileName_(fileName) {}

TCatalogueState StateOf(const TCatalogue& catalogue) {
    platform::TFileStamp stamp;
    // The empty state has Exists false and zeros, so two looks at a missing file compare equal.
    if (!platform::StampOf(catalogue.FileName, stamp)) {
        return {};
    }
    return {true, stamp.Device, stamp.File, stamp.Size, stamp.Written};
}

bool LooksLikeText(const TCatalogue& catalogue) {
    if (catalogue.StandardStream) {
        return false;  // what a pipe brings can be looked at only once: its reader looks
    }
    std::string reason;
    long long size = -1;
    const platform::NativeFile file = platform::OpenForReading(catalogue.FileName, size, reason);
    if (file == platform::NoFile()) {
        return false;
    }
    std::vector<unsigned char> bytes(TextLookedAt);
    std::size_t read = 0;
    while (read < bytes.size()) {
        const long long count =
            platform::ReadAt(file, read, bytes.data() + read, bytes.size() - read, reason);
        // The end or a failed read stops the loop, and the bytes read so far are judged; none at
        // all count as not text.
        if (count <= 0) {
            break;
        }
        read += static_cast<std::size_t>(count);
    }
    platform::CloseFile(file);
    return LooksLikeText(bytes.data(), read, size);
}

bool LooksLikeText(const unsigned char* bytes, std::size_t count, long long size) {
    const std::span<const unsigned char> start(bytes, std::min(count, TextLookedAt));
    const auto startsWith = [&start](std::initializer_list<unsigned char> mark) {
        return start.size() >= mark.size() && std::equal(mark.begin(), mark.end(), start.begin());
    };
    if (startsWith({0xEF, 0xBB, 0xBF}) || startsWith({0xFF, 0xFE}) || startsWith({0xFE, 0xFF})) {
        return true;
    }
    const auto first = start.subspan(0, std::min(start.size(), RecordSize));
    // Bytes from 0x80 up pass, so text with accented letters counts as printable, while a single
    // zero byte fails the test.
    const bool printable =
        !first.empty() && std::all_of(first.begin(), first.end(), [](unsigned char byte) {
            return (byte >= 0x20 && byte != 0x7F) || byte == '\t' || byte == '\r' || byte == '\n';
        });
    const bool lineEnd = std::any_of(first.begin(), first.end(), [](unsigned char byte) {
        return byte == '\r' || byte == '\n';
    });
    // Printable bytes alone could be a full record, so a second sign is needed: a size of 1000
    // leaves 104 bytes after two records, while 896 leaves none.
    if (printable && (lineEnd || (size >= 0 && size % RecordSize != 0))) {
        return true;
    }
    const std::size_t records = start.size() / RecordSize;
    if (records < 2) {
        return false;
    }
    // One text field whose two lengths agree, in any of the up to 8 records, is enough to call the
    // file a catalogue.
    for (std::size_t record = 0; record < records; ++record) {
        const unsigned char* at = start.data() + record * RecordSize;
        for (const TFieldBinding& field : RecordFields) {
            if (field.Layout.Kind == TFieldKind::Text &&
                TextLength(at, field.Layout) == StoredTextLength(at, field.Layout)) {
                return false;  // a length that fits: a record
            }
        }
    }
    return true;
}

std::string NotACatalogueReason(const std::string& name) {
    return "it looks like a CSV or text file, not a catalogue; build one with 'ktl build " + name +
           " OUT.ktl'";
}

std::string NotACatalogueText(const std::string& name) {
    return name + " looks like a CSV or text file, not a catalogue; build one with 'ktl build " +
           name + " OUT.ktl'";
}

// The error_code overload turns a failed lookup into false instead of an exception.
bool FileExists(const std::string& name) {
    std::error_code error;
    return std::filesystem::is_regular_file(PathOf(name), error);
}

std::string ResolveCatalogueName(const std::string& name) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path path = PathOf(name);
    // symlink_status does not follow links, so a link that leads nowhere still counts as an
    // existing entry and keeps its name.
    if (fs::exists(fs::symlink_status(path, error)) || !path.has_filename()) {
        return name;
    }
    const fs::path directory = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const std::string wanted = Utf8Name(path.filename());
    std::string match;
    int matches = 0;
    // An error ends the listing, and the matches found until then count.
    for (fs::directory_iterator entry(directory, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string candidate = Utf8Name(entry->path().filename());
        if (EqualIgnoringAsciiCase(candidate, wanted)) {
            match = candidate;
            ++matches;
        }
    }
    // With both TYPES.KTL and Types.ktl present, types.ktl is ambiguous and stays as given.
    if (matches != 1) {
        return name;
    }
    // A bare name comes back bare, without the "." it was searched under; data/types.ktl becomes
    // data/TYPES.KTL if that is the one match.
    return path.has_parent_path() ? Utf8Name(path.parent_path() / PathOf(match)) : match;
}

}  // namespace katalog
