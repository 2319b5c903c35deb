// The listing queries over the catalogue file, and the other questions the
// window and the command line ask of it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Catalogue.h"
#include "Choices.h"
#include "Letters.h"
#include "PanelType.h"
#include "Parallel.h"

namespace katalog {

// Empty text or 0 means "any".
struct SearchCriteria {
    std::string ColorCode;
    std::string Brightness;
    std::int32_t XPointsFilter = 0;
    std::int32_t YPointsFilter = 0;

    bool operator==(const SearchCriteria&) const = default;
};

// Whether a type meets every set criterion: its name holds the colour code,
// its name's brightness class is the one asked for, its points across and
// down are those asked for.
bool MeetsCriteria(const SearchCriteria& criteria, const TPanelType& type);

// Receives the names a query lists. A large catalogue is scanned by several
// workers at once, a block of records each: a worker adds the names it finds
// in a block to the block's part, and the parts are then taken on the
// calling thread, the blocks in file order; a small catalogue does the same
// on the calling thread alone.
class TNameSink {
public:
    virtual ~TNameSink() = default;
    // Before the first name: the parts are 0 up to parts - 1, and the
    // catalogue holds about `records` records, room enough for every name.
    virtual void Begin(std::size_t parts, std::size_t records) = 0;
    // On a worker: the next name of the block whose part this is.
    virtual void Add(std::size_t part, std::string_view name) = 0;
    // On the calling thread: the names added to the part since it was last
    // taken, which come next in file order. False ends the query there.
    virtual bool Take(std::size_t part) = 0;
};

// The names as one list, in file order.
class TNameList : public TNameSink {
public:
    void Begin(std::size_t parts, std::size_t records) override;
    void Add(std::size_t part, std::string_view name) override;
    bool Take(std::size_t part) override;

    std::vector<std::string> Names;

private:
    TParts<std::vector<std::string>> parts_;
};

// Each runs one complete scan of the catalogue and delivers names in file
// order, duplicates included, without emptying the sink first. A failure
// ends the scan; names taken before it stay delivered.
void LoadAllTypes(const TCatalogue& catalogue, TNameSink& sink);
void SearchTypes(const TCatalogue& catalogue, const SearchCriteria& criteria, TNameSink& sink);

// The first record, in file order, whose Name equals name exactly.
std::optional<TPanelType> FindFirstType(const TCatalogue& catalogue, std::string_view name);

// True when the catalogue holds a whole record.
bool HoldsAnyRecord(const TCatalogue& catalogue);

// How many types each of the window's choices would list alone, in the
// order of Choices.h; one scan.
struct TFacetCounts {
    std::array<std::size_t, ColorChoices.size()> Color{};
    std::array<std::size_t, XPointsChoices.size()> XPoints{};
    std::array<std::size_t, YPointsChoices.size()> YPoints{};
};
TFacetCounts CountFacets(const TCatalogue& catalogue);

}  // namespace katalog
