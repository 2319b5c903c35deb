// The listing queries over the catalogue file, and the other questions the
// window and the command line ask of it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Catalogue.h"
#include "Choices.h"
#include "Letters.h"
#include "PanelType.h"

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
// The same of a name and its points across and down.
bool MeetsCriteria(const SearchCriteria& criteria, std::string_view name, std::int32_t xPoints,
                   std::int32_t yPoints);

// One block's share of a listing: the names found in a block of records,
// added on whichever thread the scan looks at the block with, then
// delivered on the calling thread, the blocks in file order. Each on cache
// lines of its own, so that threads adding to blocks side by side never
// contend for one.
class alignas(64) TNameBlock {
public:
    virtual ~TNameBlock() = default;
    // The name of the block's record of this number, counted from the
    // block's first record.
    virtual void Add(std::string_view name, std::size_t record) = 0;
    // A record the query left out where its points alone may have left it
    // out (the criteria's points across or down are set), by its stored
    // name: for a sink that must know whether a name it lists stands
    // earlier too, unlisted.
    virtual void LeftOut(std::string_view storedName) { (void)storedName; }
    // The names added since the last delivery, which come next in file
    // order, from so many records; the block is empty after it. False ends
    // the query there.
    virtual bool Deliver(std::size_t records) = 0;
};

// Receives the names a query lists, through blocks of its own making.
class TNameSink {
public:
    virtual ~TNameSink() = default;
    // Before the first name: the catalogue holds about `records` records,
    // room enough for every name.
    virtual void Begin(std::size_t records) { (void)records; }
    // A block for the names of one block of records; the scan makes one for
    // each block it has in flight.
    virtual std::unique_ptr<TNameBlock> NewBlock() = 0;
};

// The names as one list, in file order.
class TNameList : public TNameSink {
public:
    std::unique_ptr<TNameBlock> NewBlock() override;

    std::vector<std::string> Names;
};

// Each runs one complete scan of the catalogue and delivers names in file
// order, duplicates included, without emptying the sink first. A failure
// ends the scan; names taken before it stay delivered.
void LoadAllTypes(const TCatalogue& catalogue, TNameSink& sink);
void SearchTypes(const TCatalogue& catalogue, const SearchCriteria& criteria, TNameSink& sink);

// The first record, in file order, whose Name equals name exactly.
std::optional<TPanelType> FindFirstType(const TCatalogue& catalogue, std::string_view name);
// The record of this number, as the file holds it now; none past its end.
std::optional<TPanelType> ReadTypeAt(const TCatalogue& catalogue, std::size_t record);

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
