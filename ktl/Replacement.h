// What a build replaces: the types of the catalogue it writes over, against
// those it writes, by name, so that a maker who writes five rows over 41
// types hears of the 36 that go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Catalogue.h"

namespace ktl {

class TReplacement {
public:
    // The catalogue at target, read as it is now: none where there is no
    // such file, or it is none to compare with (a pipe, a text, unreadable).
    static std::optional<TReplacement> Of(const katalog::TCatalogue& target);

    // The records the build writes, as it writes them.
    void AddWritten(std::string_view records);

    struct TSummary {
        std::size_t Replaced = 0;          // the old catalogue's records
        std::vector<std::string> Added;    // names not in the old one
        std::vector<std::string> Removed;  // names in the old one alone
        std::vector<std::string> Changed;  // names whose first records differ
        std::size_t OldNames = 0;          // distinct names of the old one
    };
    // By name: each name's first record in each catalogue.
    TSummary Compare() const;

private:
    // Each record's name and its fields, by their hashes, and where its
    // name is kept.
    struct TRecord {
        std::uint64_t Name;
        std::uint64_t Fields;
        std::uint32_t NameStart;
        std::uint8_t NameLength;
    };
    struct TSide {
        std::vector<TRecord> Records;
        std::string Names;  // stored bytes, one after another
        void Add(const unsigned char* record);
        std::string NameOf(const TRecord& record) const;
    };

    TSide old_;
    TSide written_;
};

}  // namespace ktl
