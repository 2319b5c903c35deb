#include "Queries.h"

#include <algorithm>
#include <vector>

#include "CatalogFile.h"
#include "Choices.h"
#include "CodePage.h"
#include "Record.h"

namespace katalog {

std::string_view BrightnessClass(std::string_view name) {
    return name.find('H') != std::string_view::npos ? "HIGH" : "LOW";
}

namespace {

bool MeetsCriteria(const SearchCriteria& criteria, std::string_view name, std::int32_t xPoints,
                   std::int32_t yPoints) {
    // The integer tests first: they are the cheapest.
    if (criteria.XPointsFilter != 0 && criteria.XPointsFilter != xPoints) {
        return false;
    }
    if (criteria.YPointsFilter != 0 && criteria.YPointsFilter != yPoints) {
        return false;
    }
    if (!criteria.ColorCode.empty() && name.find(criteria.ColorCode) == std::string_view::npos) {
        return false;
    }
    return criteria.Brightness.empty() || BrightnessClass(name) == criteria.Brightness;
}

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The stored bytes of the record's Name, undecoded.
std::string_view RawName(const unsigned char* record) {
    return {reinterpret_cast<const char*>(record + layout::Name.Offset + 1),
            TextLength(record, layout::Name)};
}

// A record's test against the criteria, giving its decoded name when it
// meets them. ASCII letters are the same bytes in the code page as in
// UTF-8, and no other character holds them, so an ASCII colour code and the
// "H" of the brightness class can be looked for in the stored bytes: only
// the names that match are decoded.
class TRecordTest {
public:
    explicit TRecordTest(const SearchCriteria& criteria)
        : criteria_(criteria),
          all_(criteria == SearchCriteria{}),
          rawNameTest_(IsAscii(criteria.ColorCode)) {}

    bool Matches(const unsigned char* record, std::string& name) const {
        if (all_) {
            DecodeText(record, layout::Name, name);
            return true;
        }
        const std::int32_t xPoints = DecodeInteger(record, layout::XPoints);
        const std::int32_t yPoints = DecodeInteger(record, layout::YPoints);
        if (rawNameTest_) {
            if (!MeetsCriteria(criteria_, RawName(record), xPoints, yPoints)) {
                return false;
            }
            DecodeText(record, layout::Name, name);
            return true;
        }
        DecodeText(record, layout::Name, name);
        return MeetsCriteria(criteria_, name, xPoints, yPoints);
    }

private:
    const SearchCriteria& criteria_;
    bool all_;
    bool rawNameTest_;
};

}  // namespace

void LoadAllTypes(const NameSink& sink) { SearchTypes({}, sink); }

void SearchTypes(const SearchCriteria& criteria, const NameSink& sink) {
    const TRecordTest test(criteria);
    CatalogReader reader(CatalogReader::DefaultBlockSize, CatalogReader::TMode::ReadAhead);
    reader.Open();
    std::string name;
    while (!reader.AtEnd()) {
        if (test.Matches(reader.ReadNextRecord(), name)) {
            sink(name);
        }
    }
    reader.Close();
}

namespace {

// One scan for both: every name where criteria is empty.
void ScanNameBlocks(const SearchCriteria& criteria, TNameBlocks& names) {
    const TRecordTest test(criteria);
    CatalogReader reader(CatalogReader::DefaultBlockSize, CatalogReader::TMode::ReadAhead);
    reader.SetLook([&](const unsigned char* records, std::size_t count, std::size_t slot) {
        std::string name;
        for (std::size_t index = 0; index < count; ++index) {
            if (test.Matches(records + index * RecordSize, name)) {
                names.Add(slot, name);
            }
        }
    });
    names.MakeSlots(reader.LookSlots());
    reader.Open();
    reader.ScanLooked([&names](std::size_t slot) {
        names.Take(slot);
        return true;
    });
    reader.Close();
}

}  // namespace

void LoadAllTypes(TNameBlocks& names) { ScanNameBlocks({}, names); }

void SearchTypes(const SearchCriteria& criteria, TNameBlocks& names) {
    ScanNameBlocks(criteria, names);
}

TFacetCounts CountFacets() {
    std::array<SearchCriteria, ColorChoices.size()> colors;
    for (std::size_t index = 0; index < colors.size(); ++index) {
        colors[index].ColorCode = ColorChoices[index].ColorCode;  // ASCII: tested on stored bytes
        colors[index].Brightness = ColorChoices[index].Brightness;
    }
    TFacetCounts counts;
    CatalogReader reader(CatalogReader::DefaultBlockSize, CatalogReader::TMode::ReadAhead);
    reader.Open();
    while (!reader.AtEnd()) {
        const unsigned char* record = reader.ReadNextRecord();
        const std::string_view name = RawName(record);
        for (std::size_t index = 0; index < colors.size(); ++index) {
            counts.Color[index] += MeetsCriteria(colors[index], name, 0, 0);
        }
        const std::int32_t xPoints = DecodeInteger(record, layout::XPoints);
        const std::int32_t yPoints = DecodeInteger(record, layout::YPoints);
        for (std::size_t index = 0; index < XPointsChoices.size(); ++index) {
            counts.XPoints[index] += XPointsChoices[index] == xPoints;
        }
        for (std::size_t index = 0; index < YPointsChoices.size(); ++index) {
            counts.YPoints[index] += YPointsChoices[index] == yPoints;
        }
    }
    reader.Close();
    return counts;
}

TNameTest::TNameTest(std::string_view name) : name_(name) {
    // A name that cannot be encoded can still come from decoding undefined bytes.
    if (std::optional<std::string> stored = TryEncodeText(name)) {
        stored_ = std::move(*stored);
        storable_ = true;
    }
}

bool TNameTest::Matches(const unsigned char* record) {
    if (storable_) {
        return RawName(record) == stored_;
    }
    DecodeText(record, layout::Name, decoded_);
    return decoded_ == name_;
}

std::optional<TPanelType> FindFirstType(std::string_view name) {
    // Each slot's block is searched on a reading thread, with a test of its
    // own; the first block in file order with a match holds the answer. A
    // search mostly ends part way, so a single reader, which would only
    // overlap reading with the tests, does not pay for its start: with two
    // cores or fewer this thread reads and tests alone.
    struct alignas(64) TSlot {  // a cache line each: the readers do not contend
        TNameTest Test;
        std::optional<TPanelType> Found;
    };
    std::vector<TSlot> slots;
    CatalogReader reader(CatalogReader::DefaultBlockSize, TReadAhead::LookingReaders() >= 2
                                                              ? CatalogReader::TMode::ReadAhead
                                                              : CatalogReader::TMode::Plain);
    reader.SetLook([&slots](const unsigned char* records, std::size_t count, std::size_t slot) {
        TSlot& into = slots[slot];
        into.Found.reset();
        for (std::size_t index = 0; index < count; ++index) {
            const unsigned char* record = records + index * RecordSize;
            if (into.Test.Matches(record)) {
                into.Found.emplace();
                DecodeRecord(record, *into.Found);
                return;
            }
        }
    });
    slots.assign(reader.LookSlots(), TSlot{TNameTest(name), std::nullopt});
    reader.Open();
    std::optional<TPanelType> found;
    reader.ScanLooked([&](std::size_t slot) {
        found = std::move(slots[slot].Found);
        return !found;
    });
    return found;
}

}  // namespace katalog
