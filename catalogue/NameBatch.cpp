/*
 * Keeps names end to end in one text block, with a small entry for each that holds its offset,
 * record and folded key, so sorting moves entries and leaves the text alone. Offsets therefore
 * still tell the order of adding after a sort, and equal names are ordered by them. PlaceOf,
 * InsertAt and MergeSorted extend a batch that is already sorted. TLeftOutNames is a separate
 * filter with one bit for each hash, and its bits must be reserved before a hash is added.
 */
#include "NameBatch.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

#include "ParallelSort.h"

namespace katalog {

void TNameBatch::Reserve(std::size_t names) {
    entries_.reserve(names);
    // Sixteen bytes a name on average; more makes the text grow once or twice.
    text_.reserve(names * 16);
}

void TNameBatch::ReserveMore(std::size_t names, std::size_t textBytes) {
    CheckRoom(textBytes);
    entries_.reserve(entries_.size() + names);
    text_.reserve(text_.size() + textBytes);
}

// Keeps every offset within an entry's 32 bits. The default limit is reported as 4095 MiB, the
// shift rounding down.
void TNameBatch::CheckRoom(std::size_t more) const {
    if (text_.size() + more > textLimit_) {
        throw std::length_error("the names of the catalogue take more than " +
                                std::to_string(textLimit_ >> 20) +
                                " MiB, more than the list holds");
    }
}

TNameBatch::TEntry TNameBatch::EntryOf(std::string_view name, std::size_t offset,
                                       std::uint32_t record) {
    // The key holds the first bytes folded as LessIgnoringCase folds them,
    // up to the first byte beyond ASCII, where the comparison of the names
    // decides instead; a short name of ASCII alone is padded with zeros,
    // which order as its end does.
    unsigned char padded[KeyBytes] = {};
    std::memcpy(padded, name.data(), std::min(name.size(), KeyBytes));
    // Read big-endian, so that comparing two words as integers orders them as comparing their
    // bytes would.
    TEntry entry{{BigEndianWord(padded), BigEndianWord(padded + 8)},
                 static_cast<std::uint32_t>(offset),
                 record,
                 static_cast<std::uint16_t>(name.size()),
                 KeyBytes};
    constexpr std::uint64_t HighBits = 0x8080808080808080u;
    for (std::size_t half = 0; half < 2; ++half) {
        // For "R10é" the first high bit is in byte 3: KeyLength becomes 3 and the mask clears byte
        // 3 and those after it. At byte 0 the whole half is cleared.
        if (const std::uint64_t high = entry.Key[half] & HighBits; high != 0) {
            // Only the bytes before the first one beyond ASCII count.
            const int first = std::countl_zero(high) / 8;
            entry.KeyLength = static_cast<std::uint8_t>(8 * half + first);
            entry.Key[half] &= ~(~std::uint64_t{0} >> (8 * first));
            if (half == 0) {
                entry.Key[1] = 0;
            }
            break;
        }
    }
    // Folded after the cut, when only ASCII bytes are left in the key.
    entry.Key[0] = AsciiLowerEight(entry.Key[0]);
    entry.Key[1] = AsciiLowerEight(entry.Key[1]);
    return entry;
}

void TNameBatch::Add(std::string_view name, std::uint32_t record) {
    // An entry keeps the length in 16 bits, so a longer name is cut to 65535 bytes.
    name = name.substr(0, 0xFFFF);
    CheckRoom(name.size());
    const TEntry entry = EntryOf(name, text_.size(), record);
    text_.append(name);
    // The text is appended first; if the entry can't be added, the text is cut back to where it
    // ended, which leaves the batch as it was.
    try {
        entries_.push_back(entry);
    } catch (...) {
        text_.resize(entry.Offset);
        throw;
    }
}

void TNameBatch::Add(const TNameBatch& names, std::uint32_t recordsBefore) {
    // Room first, so that nothing after it fails.
    ReserveMore(names.entries_.size(), names.text_.size());
    const auto shift = static_cast<std::uint32_t>(text_.size());
    text_ += names.text_;
    const std::size_t first = entries_.size();
    entries_.insert(entries_.end(), names.entries_.begin(), names.entries_.end());
    for (std::size_t index = first; index < entries_.size(); ++index) {
        entries_[index].Offset += shift;
        // NoRecord is a mark, not a number: shifted, it would pass for a record. With
        // recordsBefore 100, record 5 becomes 105.
        if (entries_[index].Record != NoRecord) {
            entries_[index].Record += recordsBefore;
        }
    }
}

void TNameBatch::Clear() {
    text_.clear();
    entries_.clear();
}

bool TNameBatch::LessBeyondKeys(const TEntry& left, const TEntry& right) const {
    const std::string_view a = ViewOf(left);
    const std::string_view b = ViewOf(right);
    if (LessIgnoringCase(a, b)) {
        return true;
    }
    if (LessIgnoringCase(b, a)) {
        return false;
    }
    return left.Offset < right.Offset;  // equal names keep their order
}

void TNameBatch::Sort() {
    const auto less = [this](const TEntry& left, const TEntry& right) { return Less(left, right); };
    ParallelSort(entries_, less);
}

void TNameBatch::SortLeading(std::size_t count) {
    // A count beyond the names sorts them all.
    const auto middle = entries_.begin() + static_cast<std::ptrdiff_t>(std::min(count, Count()));
    std::partial_sort(
        entries_.begin(), middle, entries_.end(),
        [this](const TEntry& left, const TEntry& right) { return Less(left, right); });
}

// Touches only the names from first on, so those before it must already be the least, as
// SortLeading leaves them. An exception leaving a noexcept function would end the program, hence
// the catch.
void TNameBatch::SortFrom(std::size_t first) noexcept {
    const auto begin = entries_.begin() + static_cast<std::ptrdiff_t>(std::min(first, Count()));
    const auto less = [this](const TEntry& left, const TEntry& right) { return Less(left, right); };
    try {
        ParallelSort(begin, entries_.end(), less);
    } catch (...) {
        // The names are all there, in some order: sorted here, which takes
        // no memory.
        std::sort(begin, entries_.end(), less);
    }
}

void TNameBatch::MergeSorted(const TNameBatch& sorted) {
    // Kept as an index, since Add may move the entries and make an iterator invalid. Both batches
    // must be sorted; the added names get higher offsets, so they follow their equals here.
    const auto middle = static_cast<std::ptrdiff_t>(entries_.size());
    Add(sorted);
    // Merges without extra memory where none is to be had.
    std::inplace_merge(
        entries_.begin(), entries_.begin() + middle, entries_.end(),
        [this](const TEntry& left, const TEntry& right) { return Less(left, right); });
}

// Needs the names sorted. The name is cut as Add cuts it, so it compares with what is stored;
// Count() means after all of them.
std::size_t TNameBatch::PlaceOf(std::string_view name) const {
    const auto place = std::upper_bound(entries_.begin(), entries_.end(), name.substr(0, 0xFFFF),
                                        [this](std::string_view probe, const TEntry& entry) {
                                            return LessIgnoringCase(probe, ViewOf(entry));
                                        });
    return static_cast<std::size_t>(place - entries_.begin());
}

// The text goes at the end while the entry goes at place, so Offset still gives the order of
// adding. The order holds if place comes from PlaceOf, and place must be at most Count().
void TNameBatch::InsertAt(std::size_t place, std::string_view name, std::uint32_t record) {
    name = name.substr(0, 0xFFFF);
    ReserveMore(1, name.size());
    const TEntry entry = EntryOf(name, text_.size(), record);
    text_.append(name);
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(place), entry);
}

void TLeftOutNames::Reserve(std::size_t names) {
    // Sixteen bits a name: one in sixteen set, at most.
    std::size_t words = 1024;
    // Doubling keeps the number of bits a power of two, which the masks in Add and MayHold need.
    // For 10000 names, 160000 bits are wanted and 4096 words, 262144 bits, are taken.
    while (words * 64 < 16 * names) {
        words *= 2;
    }
    bits_.assign(words, 0);
}

std::uint64_t TLeftOutNames::HashOf(std::string_view name) {
    return std::hash<std::string_view>{}(name);
}

// Reserve must come first: without bits the mask would be all ones and the index outside the
// vector. The hash must be HashOf's, or MayHold looks at another bit.
void TLeftOutNames::Add(std::uint64_t hash) {
    const std::size_t bit = hash & (bits_.size() * 64 - 1);
    bits_[bit / 64] |= std::uint64_t{1} << (bit % 64);
}

bool TLeftOutNames::MayHold(std::string_view name) const {
    if (bits_.empty()) {
        return false;
    }
    // Names whose hashes share their low bits share a bit, so a set bit only means perhaps.
    const std::size_t bit = HashOf(name) & (bits_.size() * 64 - 1);
    return (bits_[bit / 64] >> (bit % 64) & 1) != 0;
}

}  // namespace katalog
