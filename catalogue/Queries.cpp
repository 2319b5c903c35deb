#include "Queries.h"

#include <algorithm>
#include <utility>

#include "CatalogReader.h"
#include "CodePage.h"
#include "Record.h"
#include "Scan.h"

namespace katalog {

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

namespace {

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

// Tests records for a Name equal to the given one, on the stored bytes where
// the name can be written in the code page (the code page maps bytes to
// characters one to one), else on the decoded name.
class TNameTest {
public:
    explicit TNameTest(std::string_view name) : name_(name) {
        // A name that cannot be encoded can still come from decoding undefined bytes.
        if (std::optional<std::string> stored = TryEncodeText(name)) {
            stored_ = std::move(*stored);
            storable_ = true;
        }
    }

    bool Matches(const unsigned char* record) {
        if (storable_) {
            return RawName(record) == stored_;
        }
        DecodeText(record, layout::Name, decoded_);
        return decoded_ == name_;
    }

private:
    std::string name_;
    std::string stored_;
    bool storable_ = false;
    std::string decoded_;
};

// The counts of the window's choices over some records.
class TFacetCounter {
public:
    TFacetCounter() {
        for (std::size_t index = 0; index < colors_.size(); ++index) {
            // ASCII: tested on the stored bytes.
            colors_[index].ColorCode = ColorChoices[index].ColorCode;
            colors_[index].Brightness = ColorChoices[index].Brightness;
        }
    }
    void Count(const unsigned char* record, TFacetCounts& counts) const {
        const std::string_view name = RawName(record);
        for (std::size_t choice = 0; choice < colors_.size(); ++choice) {
            counts.Color[choice] += MeetsCriteria(colors_[choice], name, 0, 0);
        }
        const std::int32_t xPoints = DecodeInteger(record, layout::XPoints);
        const std::int32_t yPoints = DecodeInteger(record, layout::YPoints);
        for (std::size_t choice = 0; choice < XPointsChoices.size(); ++choice) {
            counts.XPoints[choice] += XPointsChoices[choice] == xPoints;
        }
        for (std::size_t choice = 0; choice < YPointsChoices.size(); ++choice) {
            counts.YPoints[choice] += YPointsChoices[choice] == yPoints;
        }
    }

private:
    std::array<SearchCriteria, ColorChoices.size()> colors_;
};

template <std::size_t Count>
void AddInto(std::array<std::size_t, Count>& total, const std::array<std::size_t, Count>& counts) {
    for (std::size_t index = 0; index < Count; ++index) {
        total[index] += counts[index];
    }
}

class TNameListBlock : public TNameBlock {
public:
    explicit TNameListBlock(std::vector<std::string>& into) : into_(into) {}
    void Add(std::string_view name, std::size_t) override { names_.emplace_back(name); }
    bool Deliver(std::size_t) override {
        into_.insert(into_.end(), std::make_move_iterator(names_.begin()),
                     std::make_move_iterator(names_.end()));
        names_.clear();
        return true;
    }

private:
    std::vector<std::string>& into_;
    std::vector<std::string> names_;
};

}  // namespace

bool MeetsCriteria(const SearchCriteria& criteria, const TPanelType& type) {
    return MeetsCriteria(criteria, type.Name, type.XPoints, type.YPoints);
}

std::unique_ptr<TNameBlock> TNameList::NewBlock() {
    return std::make_unique<TNameListBlock>(Names);
}

void LoadAllTypes(const TCatalogue& catalogue, TNameSink& sink) {
    SearchTypes(catalogue, {}, sink);
}

void SearchTypes(const TCatalogue& catalogue, const SearchCriteria& criteria, TNameSink& sink) {
    struct TBlock {
        const TRecordTest& Test;
        bool TellLeftOut;
        std::unique_ptr<TNameBlock> Names;
        std::string Name;  // the decoding space
        std::size_t Records = 0;
        void Record(const unsigned char* record) {
            if (Test.Matches(record, Name)) {
                Names->Add(Name, Records);
            } else if (TellLeftOut) {
                Names->LeftOut(RawName(record));
            }
            ++Records;
        }
    };
    const TRecordTest test(criteria);
    const bool byPoints = criteria.XPointsFilter != 0 || criteria.YPointsFilter != 0;
    ScanCatalogue(
        catalogue,
        [&] {
            return TBlock{test, byPoints, sink.NewBlock(), {}};
        },
        [](TBlock& block) { return block.Names->Deliver(std::exchange(block.Records, 0)); },
        [&sink](std::size_t records) { sink.Begin(records); });
}

std::optional<TPanelType> ReadTypeAt(const TCatalogue& catalogue, std::size_t record) {
    CatalogReader reader(RecordSize);
    reader.Open(catalogue);
    reader.ReadOnAfter(record);
    std::optional<TPanelType> type;
    if (!reader.AtEnd()) {
        DecodeRecord(reader.ReadNextRecord(), type.emplace());
    }
    reader.Close();
    return type;
}

std::optional<TPanelType> FindFirstType(const TCatalogue& catalogue, std::string_view name) {
    // Each block is searched with a test of its own, and the first block in
    // file order with a match holds the answer.
    struct TBlock {
        TNameTest Test;
        std::optional<TPanelType> Found;
        void Record(const unsigned char* record) {
            if (!Found && Test.Matches(record)) {
                DecodeRecord(record, Found.emplace());
            }
        }
    };
    std::optional<TPanelType> found;
    ScanCatalogue(
        catalogue,
        [name] {
            return TBlock{TNameTest(name), {}};
        },
        [&found](TBlock& block) {
            found = std::exchange(block.Found, std::nullopt);
            return !found;
        });
    return found;
}

bool HoldsAnyRecord(const TCatalogue& catalogue) {
    CatalogReader reader(RecordSize);
    reader.Open(catalogue);
    const bool holds = !reader.AtEnd();
    reader.Close();
    return holds;
}

TFacetCounts CountFacets(const TCatalogue& catalogue) {
    struct TBlock {
        const TFacetCounter& Counter;
        TFacetCounts Counts;
        void Record(const unsigned char* record) { Counter.Count(record, Counts); }
    };
    const TFacetCounter counter;
    TFacetCounts total;
    ScanCatalogue(
        catalogue,
        [&counter] {
            return TBlock{counter, {}};
        },
        [&total](TBlock& block) {
            AddInto(total.Color, block.Counts.Color);
            AddInto(total.XPoints, block.Counts.XPoints);
            AddInto(total.YPoints, block.Counts.YPoints);
            block.Counts = {};
            return true;
        });
    return total;
}

}  // namespace katalog
