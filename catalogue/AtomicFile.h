// A file written whole or not at all: catalogues, and the pages and CSV
// made from them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Catalogue.h"
#include "PanelType.h"
#include "Platform.h"
#include "Record.h"

namespace katalog {

// Writes a file as a whole: its bytes go to a new file beside the target,
// which replaces the target only at Commit, keeping its owner, group and
// mode; a target reached through links is the file they lead to, and the
// links stay. A writer destroyed before Commit, or interrupted, removes its
// file, so a failed or interrupted write never leaves the target
// half-written or missing. Only a regular file is replaced: any other
// target is refused. A StandardStream target is the standard output, written at
// Commit. Every failure names the target and says it was not written.
class TAtomicFile {
public:
    explicit TAtomicFile(TCatalogue target);
    explicit TAtomicFile(const std::string& targetName) : TAtomicFile(TCatalogue{targetName}) {}
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    void Append(std::string_view bytes);
    void Append(const TRecordBytes& record);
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
void WriteCatalogue(const std::string& name, const std::vector<TPanelType>& types);

}  // namespace katalog
