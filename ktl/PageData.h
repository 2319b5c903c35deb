// The web page's data: every record's name, choices and sheet, as JSON
// that may stand inside the page's script element.
#pragma once

#include <memory>

#include "Catalogue.h"
#include "Output.h"

namespace ktl {

class TPageWork;

// The page's data of a catalogue: the entries sorted as the window sorts
// them, which choices list each, and the sheets, each text once in a table
// of its row.
class TPageData {
public:
    // Scans the catalogue, so that a failure comes before anything is written.
    explicit TPageData(const katalog::TCatalogue& catalogue);
    ~TPageData();
    TPageData(const TPageData&) = delete;
    TPageData& operator=(const TPageData&) = delete;

    void Write(TOutput& output);

private:
    std::unique_ptr<TPageWork> work_;
};

}  // namespace ktl
