// Arbitrary bytes as a catalogue file, through the reader, both queries and
// the property sheet; and as text for the code-page encoder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "CatalogFile.h"
#include "CodePage.h"
#include "PropertySheet.h"
#include "Queries.h"

namespace {

const std::string& FuzzFileName() {
    static const std::string name = "/tmp/katalog-fuzz-" + std::to_string(::getpid()) + ".ktl";
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(FuzzFileName(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    katalog::CatalogFileName = FuzzFileName();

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
