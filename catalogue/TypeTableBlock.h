// What the scan that makes the table in memory finds in one block, on the
// reader that looks at it: each column's values, each once, and the
// records alike but for their names.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "OpenTable.h"
#include "Record.h"

namespace katalog::detail {

// Whether a block's values, or rows, are not worth looking for: fewer than
// one in eight of those met alike, over so many met.
inline bool FewAlike(std::size_t met, std::size_t distinct, std::size_t over = 256) {
    return met >= over && 8 * (met - distinct) < met;
}

// One in 64 texts, by a hash of their first and last eight bytes and their
// length: cheap to tell, and the same for texts alike.
inline bool InSample(std::string_view text) {
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    if (text.size() >= 8) {
        std::memcpy(&head, text.data(), 8);
        std::memcpy(&tail, text.data() + text.size() - 8, 8);
    } else {
        for (const char byte : text) {
            head = head << 8 | static_cast<unsigned char>(byte);
        }
    }
    const std::uint64_t hash = (head ^ std::rotl(tail, 29) ^ text.size()) * 0x9E3779B97F4A7C15;
    return hash >> 58 == 0;
}

// A column's values met in one block, each once, found by the bytes of the
// record it is read from, and a value's text made only the first time its
// bytes are met. Where few are alike, as where each record has its own,
// each record's value is one of its own, unlooked for, until the block is
// taken: the table's lookup finds them once, or its ranking, in a column
// it takes each value of as its own.
class TBlockValues {
public:
    // The place of the value read from these bytes; textOf(text), where
    // they are new, makes its text.
    template <typename TTextOf>
    std::uint16_t Of(std::string_view bytes, const TTextOf& textOf) {
        bool added = true;
        const std::uint32_t place =
            off_ ? static_cast<std::uint32_t>(ends_.size()) : places_.PlaceOf(bytes, added);
        if (added) {
            textOf(text_);
            if (own_ && InSample(text_)) {
                sampled_.push_back(static_cast<std::uint32_t>(ends_.size()));
            }
            texts_ += text_;
            ends_.push_back(static_cast<std::uint32_t>(texts_.size()));
        }
        off_ = FewAlike(++met_, ends_.size(), own_ ? 64 : 256);
        return static_cast<std::uint16_t>(place);
    }
    std::size_t Count() const { return ends_.size(); }
    // Of a column whose values the table takes each as its own: the places
    // of those in the sample that tells whether they still are.
    const std::vector<std::uint32_t>& Sampled() const { return sampled_; }
    // Whether one in eight or more of those met so far were alike.
    bool MostlyAlike() const { return met_ >= 64 && !FewAlike(met_, ends_.size(), 64); }
    std::size_t Bytes() const { return texts_.size(); }
    // Every text, one after another, and where each ends.
    std::string_view Texts() const { return texts_; }
    const std::vector<std::uint32_t>& Ends() const { return ends_; }
    // The text at a place.
    std::string_view Text(std::size_t place) const {
        const std::uint32_t begin = place == 0 ? 0 : ends_[place - 1];
        return std::string_view(texts_).substr(begin, ends_[place] - begin);
    }
    // Empties it for the next block; own: of a column whose values the
    // table takes each as its own, looked for only until few of the first
    // 64 are found alike.
    void Clear(bool own) {
        places_.Clear();
        texts_.clear();
        ends_.clear();
        sampled_.clear();
        met_ = 0;
        own_ = own;
        off_ = false;
    }

private:
    TBytesPlaces places_;
    std::size_t met_ = 0;
    bool own_ = false;
    bool off_ = false;
    // The texts at each place, one after another, and where each ends: a
    // block of values each its own makes no string of each.
    std::string texts_;
    std::vector<std::uint32_t> ends_;
    std::string text_;
    std::vector<std::uint32_t> sampled_;
};

// A block's records alike but for their names, found by their bytes after
// the name: each record's row, the same for records alike, so that a
// column not made from the name is looked at once a row. Where few are
// alike, each record is a row of its own, unlooked for, until the block is
// taken.
class TBlockRows {
public:
    static constexpr std::size_t RestStart = layout::Name.Offset + layout::Name.Width;
    static constexpr std::size_t RestWords = (RecordSize - RestStart) / 8;
    static_assert(layout::Name.Offset == 0 && (RecordSize - RestStart) % 8 == 0);

    // The record's row; added is set where it is the first of its row.
    std::uint16_t RowOf(const unsigned char* record, bool& added) {
        if (off_) {
            added = true;
            return rows_++;
        }
        const std::string_view rest(reinterpret_cast<const char*>(record) + RestStart,
                                    RecordSize - RestStart);
        const std::uint32_t row = table_.FindOrAdd(
            HashOfRest(record),
            [&](std::uint32_t place) {
                return std::string_view(bytes_).substr(place * rest.size(), rest.size()) == rest;
            },
            [&] {
                bytes_ += rest;
                return std::uint32_t{rows_++};
            },
            added);
        ++met_;
        off_ = FewAlike(met_, rows_);
        return static_cast<std::uint16_t>(row);
    }
    void Clear() {
        table_.Clear();
        bytes_.clear();
        rows_ = 0;
        met_ = 0;
        off_ = false;
    }

private:
    static std::uint64_t HashOfRest(const unsigned char* record) {
        return HashOfWholeWords(record + RestStart, RestWords);
    }

    TOpenTable table_;
    std::string bytes_;  // each row's bytes, one after another
    std::uint16_t rows_ = 0;
    std::size_t met_ = 0;
    bool off_ = false;
};

}  // namespace katalog::detail
