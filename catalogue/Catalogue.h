// The catalogue a query or scan works on, the failure every catalogue
// input/output raises, and the names the program gives files by.
#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace katalog {

// A catalogue file, named as the user named it. Every query, scan and
// reader is given the catalogue it works on; relative names resolve
// against the current directory.
struct TCatalogue {
    std::string FileName;
    // The program's standard input, read in order, or its standard output
    // when written; FileName then names it in messages.
    bool StandardStream = false;
};

// Names are UTF-8 throughout the program: a name as the platform's path,
// and a path back as a name.
std::filesystem::path PathOf(const std::string& name);
std::string Utf8Name(const std::filesystem::path& path);

// Every input/output failure of the catalogue: the file's name and the
// operating system's reason, as in "Types.ktl: No such file or directory".
class TCatalogueError : public std::runtime_error {
public:
    TCatalogueError(const std::string& fileName, const std::string& reason);
    const std::string& FileName() const { return fileName_; }

private:
    std::string fileName_;
};

// The state of a catalogue's file, to tell when it changed: nothing where
// there is no such file. A file put in its place is another state even with
// the same size and time.
struct TCatalogueState {
    bool Exists = false;
    unsigned long long Device = 0;
    unsigned long long File = 0;
    unsigned long long Size = 0;
    long long Written = 0;
    bool operator==(const TCatalogueState&) const = default;
};
TCatalogueState StateOf(const TCatalogue& catalogue);

// True for a regular file, also one reached through a link; false for a
// directory, a link that leads nowhere, and nothing at all.
bool FileExists(const std::string& name);

// Whether the file is text (a CSV, most likely) rather than a catalogue,
// which has no header to tell it by: it begins with a byte-order mark; or
// its first 448 bytes are all printable, with a line end among them or a
// size that no whole number of records has; or it holds two records or
// more and the first ones give every text a length over its field's room.
// False where it cannot be read: the reading itself says why.
bool LooksLikeText(const TCatalogue& catalogue);
// The same of a file's first bytes, and its size (-1 where it cannot be
// told, as for a pipe); as many as TextLookedAt tell.
inline constexpr std::size_t TextLookedAt = 8 * 448;
bool LooksLikeText(const unsigned char* bytes, std::size_t count, long long size);
// What to say of such a file, and what to do instead.
std::string NotACatalogueText(const std::string& name);
// The same as a reader's failure says it, after the file's name.
std::string NotACatalogueReason(const std::string& name);

// The name itself when an entry of that exact name exists; otherwise the one
// entry of its directory whose name matches without regard to letter case,
// if there is exactly one (catalogues copied from Windows media are often
// upper-case); otherwise the name unchanged.
std::string ResolveCatalogueName(const std::string& name);

}  // namespace katalog
