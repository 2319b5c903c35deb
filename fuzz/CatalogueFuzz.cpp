// Arbitrary bytes as a catalogue file, through the reader, both queries,
// the table in memory and the property sheet; and as text for the
// code-page encoder. The bytes live in a memory file whose /proc/self/fd
// name the real reader opens like any other catalogue: no disk is touched.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CatalogReader.h"
#include "Catalogue.h"
#include "CodePage.h"
#include "PropertySheet.h"
#include "Queries.h"
#include "Record.h"
#include "TypeTable.h"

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
    // Cut to the input's size only when it shrinks: the pages it keeps are
    // written over, not freed and zeroed again, and a longer input extends it.
    static std::size_t written = 0;
    if (size < written && ::ftruncate(file, static_cast<off_t>(size)) != 0) {
        std::abort();
    }
    written = size;
    for (std::size_t done = 0; done < size;) {
        const ssize_t count = ::pwrite(file, data + done, size - done, static_cast<off_t>(done));
        if (count <= 0) {
            std::abort();
        }
        done += static_cast<std::size_t>(count);
    }
}

// One scan of the input as a catalogue, with what it must give.
void Scan(const katalog::TCatalogue& catalogue, const std::uint8_t* data, std::size_t size) {
    // One scan an input, picked by the input's size: the same scan every
    // time the input runs, and every scan takes its turn across the corpus.
    // A scan costs more in system calls than all the decoding of a small
    // input, so one is what keeps the fuzzer fast.
    const std::size_t records = size / katalog::RecordSize;
    static const katalog::SearchCriteria criteria[] = {
        {}, {"R", "LOW", 0, 0}, {"FH", "HIGH", 96, 0}, {"C", "", 80, 16}};
    constexpr std::size_t Scans = std::size(criteria) + 4;
    const std::size_t scan = size % Scans;
    if (scan < std::size(criteria)) {
        const katalog::SearchCriteria& search = criteria[scan];
        katalog::TNameList found;
        katalog::SearchTypes(catalogue, search, found);
        if (search == katalog::SearchCriteria{} ? found.Names.size() != records
                                                : found.Names.size() > records) {
            __builtin_trap();
        }
    } else if (scan == std::size(criteria)) {
        katalog::TNameList names;
        katalog::LoadAllTypes(catalogue, names);
        if (names.Names.size() != records) {
            __builtin_trap();
        }
    } else if (scan == std::size(criteria) + 1) {
        // The first record's name finds the first record.
        if (records > 0) {
            const std::string firstName = katalog::DecodeText(data, katalog::layout::Name);
            const auto type = katalog::FindFirstType(catalogue, firstName);
            if (!type || katalog::PropertySheet(*type).Caption != " " + firstName + " ") {
                __builtin_trap();
            }
        }
    } else if (scan == std::size(criteria) + 2) {
        // The table in memory: every record listed once, by name and by a
        // text column, and no name in a contains filter passes more; its
        // first rows, found in a pass of their own, begin each listing.
        const katalog::TTypeTable index(catalogue);
        if (index.Records() != records) {
            __builtin_trap();
        }
        katalog::TTableFilter filter;
        filter.Columns[0].Contains.push_back("1");
        const std::size_t some = index.List(filter, std::nullopt).Records.size();
        for (const std::size_t column : {std::size_t{0}, katalog::PropertyOf("Programing")}) {
            const katalog::TTableSort sort{column, size % 2 == 0};
            const katalog::TTableListing listing = index.List({}, sort);
            const katalog::TTypeTable first = katalog::TTypeTable::FirstRows(catalogue, sort, 3);
            const std::vector<std::uint32_t> firstRows = first.List({}, sort).Records;
            if (firstRows.size() != std::min<std::size_t>(3, records)) {
                __builtin_trap();
            }
            for (std::size_t row = 0; row < firstRows.size(); ++row) {
                if (!(first.Type(firstRows[row]) == index.Type(listing.Records[row]))) {
                    __builtin_trap();
                }
            }
            std::vector<bool> seen(records, false);
            for (const std::size_t record : listing.Records) {
                if (record >= records || seen[record]) {
                    __builtin_trap();
                }
                seen[record] = true;
            }
            if (listing.Records.size() != records || some > records) {
                __builtin_trap();
            }
        }
    } else {
        // Small blocks, so that longer inputs take several refills.
        // Every record decoded whole; the sheet of the last one, as the
        // fuzzer varies the names and numbers from input to input.
        katalog::CatalogReader reader(katalog::RecordSize * 4);
        reader.Open(catalogue);
        const katalog::TPanelType* last = nullptr;
        while (!reader.AtEnd()) {
            last = &reader.ReadNext();
        }
        if (last != nullptr) {
            (void)katalog::PropertySheet(*last);
        }
        if (reader.RecordsRead() != records) {
            __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WriteInput(data, size);
    // The process's own number rather than "self": one link fewer to follow.
    static const katalog::TCatalogue catalogue{"/proc/" + std::to_string(::getpid()) + "/fd/" +
                                               std::to_string(MemoryFile())};
    // A start that reads as text is refused, as it is opened, by every
    // scan; any other input is read whole.
    const bool refused = size >= katalog::RecordSize &&
                         katalog::LooksLikeText(data, std::min(size, katalog::TextLookedAt),
                                                static_cast<long long>(size));
    try {
        Scan(catalogue, data, size);
        if (refused) {
            __builtin_trap();
        }
    } catch (const katalog::TCatalogueError&) {
        if (!refused) {
            __builtin_trap();
        }
    }

    // Without the reason: most inputs are no text, and wording why costs
    // more than finding it out.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> encoded = katalog::TryEncodeText(text);
    if (encoded && encoded->size() > size) {
        __builtin_trap();
    }
    return 0;
}
