// Arbitrary bytes as a catalogue file, through the reader, both queries and
// the property sheet; and as text for the code-page encoder. The bytes live
// in a memory file whose /proc/self/fd name the real reader opens like any
// other catalogue: no disk is touched.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CatalogFile.h"
#include "CodePage.h"
#include "PropertySheet.h"
#include "Queries.h"

namespace {

int MemoryFile() {
    static const int file = [] {
        const int descriptor = ::memfd_create("katalog-fuzz.ktl", MFD_CLOEXEC);
        if (descriptor < 0) {
            std::perror("memfd_create");
            std::abort();
        }
        return descriptor;
    }();
    return file;
}

void WriteInput(const std::uint8_t* data, std::size_t size) {
    const int file = MemoryFile();
    // To the input's size at once: the pages it keeps are written over, not
    // freed and zeroed again.
    if (::ftruncate(file, static_cast<off_t>(size)) != 0) {
        std::abort();
    }
    for (std::size_t written = 0; written < size;) {
        const ssize_t count = ::pwrite(file, data + written, size - written,
                                       static_cast<off_t>(written));
        if (count <= 0) {
            std::abort();
        }
        written += static_cast<std::size_t>(count);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WriteInput(data, size);
    static const std::string name = "/proc/self/fd/" + std::to_string(MemoryFile());
    katalog::CatalogFileName = name;

    std::string firstName;
    std::size_t names = 0;
    katalog::LoadAllTypes([&](const std::string& name) {
        if (names++ == 0) {
            firstName = name;
        }
    });
    static const katalog::SearchCriteria criteria[] = {
        {}, {"R", "LOW", 0, 0}, {"FH", "HIGH", 96, 0}, {"C", "", 80, 16}};
    for (const katalog::SearchCriteria& search : criteria) {
        std::size_t found = 0;
        katalog::SearchTypes(search, [&found](const std::string&) { ++found; });
        if (search == katalog::SearchCriteria{} && found != names) {
            __builtin_trap();
        }
    }
    if (const auto type = katalog::FindFirstType(firstName)) {
        const katalog::TPropertySheet sheet = katalog::PropertySheet(*type);
        if (sheet.Caption != " " + firstName + " ") {
            __builtin_trap();
        }
    }
    katalog::CatalogReader reader(katalog::RecordSize * 2);
    reader.Open();
    while (!reader.AtEnd()) {
        (void)katalog::PropertySheet(reader.ReadNext());
    }

    try {
        const std::string encoded =
            katalog::EncodeText(std::string(reinterpret_cast<const char*>(data), size));
        if (encoded.size() > size) {
            __builtin_trap();
        }
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
