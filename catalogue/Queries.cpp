#include "Queries.h"

#include <algorithm>

#include "CatalogFile.h"
#include "CodePage.h"
#include "Record.h"

namespace katalog {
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

// The names that meet the criteria, found block by block.
class TSearchWork : public TBlockWork {
public:
    TSearchWork(const SearchCriteria& criteria, TNameSink& sink) : test_(criteria), sink_(sink) {}

    void Begin(std::size_t parts, std::size_t records) override {
        names_.Make(parts);
        sink_.Begin(parts, records);
    }
    void Look(const unsigned char* records, std::size_t count, std::size_t part) override {
        std::string& name = names_[part];
        for (std::size_t index = 0; index < count; ++index) {
            if (test_.Matches(records + index * RecordSize, name)) {
                sink_.Add(part, name);
            }
        }
    }
    bool Take(std::size_t part) override { return sink_.Take(part); }

private:
    const TRecordTest test_;
    TNameSink& sink_;
    TParts<std::string> names_;  // each part's decoding space
};

// The first record of a name: each block is searched with a test of its
// own, and the first block in file order with a match holds the answer.
class TFindWork : public TBlockWork {
public:
    explicit TFindWork(std::string_view name) : name_(name) {}

    void Begin(std::size_t parts, std::size_t) override {
        parts_.Make(parts);
        for (std::size_t part = 0; part < parts; ++part) {
            parts_[part].Test.emplace(name_);
        }
    }
    void Look(const unsigned char* records, std::size_t count, std::size_t part) override {
        TPart& into = parts_[part];
        into.Found.reset();
        for (std::size_t index = 0; index < count; ++index) {
            const unsigned char* record = records + index * RecordSize;
            if (into.Test->Matches(record)) {
                into.Found.emplace();
                DecodeRecord(record, *into.Found);
                return;
            }
        }
    }
    bool Take(std::size_t part) override {
        Found = std::move(parts_[part].Found);
        return !Found;
    }
    bool MostlyEndsEarly() const override { return true; }

    std::optional<TPanelType> Found;

private:
    struct TPart {
        std::optional<TNameTest> Test;
        std::optional<TPanelType> Found;
    };
    std::string_view name_;
    TParts<TPart> parts_;
};

class TFacetWork : public TBlockWork {
public:
    TFacetWork() {
        for (std::size_t index = 0; index < colors_.size(); ++index) {
            colors_[index].ColorCode =
                ColorChoices[index].ColorCode;  // ASCII: tested on stored bytes
            colors_[index].Brightness = ColorChoices[index].Brightness;
        }
    }

    void Begin(std::size_t parts, std::size_t) override { parts_.Make(parts); }
    void Look(const unsigned char* records, std::size_t count, std::size_t part) override {
        TFacetCounts& counts = parts_[part];
        for (std::size_t index = 0; index < count; ++index) {
            const unsigned char* record = records + index * RecordSize;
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
    }
    bool Take(std::size_t part) override {
        TFacetCounts& counts = parts_[part];
        AddInto(Total.Color, counts.Color);
        AddInto(Total.XPoints, counts.XPoints);
        AddInto(Total.YPoints, counts.YPoints);
        counts = {};
        return true;
    }

    TFacetCounts Total;

private:
    template <std::size_t Count>
    static void AddInto(std::array<std::size_t, Count>& total,
                        const std::array<std::size_t, Count>& counts) {
        for (std::size_t index = 0; index < Count; ++index) {
            total[index] += counts[index];
        }
    }

    std::array<SearchCriteria, ColorChoices.size()> colors_;
    TParts<TFacetCounts> parts_;
};

}  // namespace

bool MeetsCriteria(const SearchCriteria& criteria, const TPanelType& type) {
    return MeetsCriteria(criteria, type.Name, type.XPoints, type.YPoints);
}

void TNameList::Begin(std::size_t parts, std::size_t) { parts_.Make(parts); }

void TNameList::Add(std::size_t part, std::string_view name) { parts_[part].emplace_back(name); }

bool TNameList::Take(std::size_t part) {
    std::vector<std::string>& names = parts_[part];
    Names.insert(Names.end(), std::make_move_iterator(names.begin()),
                 std::make_move_iterator(names.end()));
    names.clear();
    return true;
}

void LoadAllTypes(const TCatalogue& catalogue, TNameSink& sink) {
    SearchTypes(catalogue, {}, sink);
}

void SearchTypes(const TCatalogue& catalogue, const SearchCriteria& criteria, TNameSink& sink) {
    TSearchWork work(criteria, sink);
    ScanCatalogue(catalogue, work);
}

std::optional<TPanelType> FindFirstType(const TCatalogue& catalogue, std::string_view name) {
    TFindWork work(name);
    ScanCatalogue(catalogue, work);
    return std::move(work.Found);
}

bool HoldsAnyRecord(const TCatalogue& catalogue) {
    CatalogReader reader(RecordSize);
    reader.Open(catalogue);
    const bool holds = !reader.AtEnd();
    reader.Close();
    return holds;
}

TFacetCounts CountFacets(const TCatalogue& catalogue) {
    TFacetWork work;
    ScanCatalogue(catalogue, work);
    return work.Total;
}

}  // namespace katalog
