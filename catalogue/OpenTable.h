// Keys found by their hash: a table of slots probed linearly from the slot
// the hash chooses, kept at most three quarters full. Each slot holds 64
// bits: the key's place plus one (0 for a free slot) in the high half and
// 32 bits of its hash in the low half, which choose its slot as the table
// grows, so that no key is looked at again for it. The keys themselves are
// kept by the table's user, at the places it gives.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace katalog {

// A column value's bytes hashed for the table: half the columns are stored
// integers, four bytes each, hashed in a register.
inline std::uint64_t HashOfBytes(std::string_view bytes) {
    if (bytes.size() == 4) {
        std::uint32_t value = 0;
        std::memcpy(&value, bytes.data(), 4);
        return value * std::uint64_t{0x9E3779B97F4A7C15};
    }
    return std::hash<std::string_view>{}(bytes);
}

// A run of whole words hashed for the table: each word times an odd
// multiplier of its own, summed (a difference in one word always changes
// the sum, and no word waits for the one before it as in a chain of
// mixes), then mixed, so that the low bits and the high hang on every bit.
inline std::uint64_t HashOfWholeWords(const unsigned char* bytes, std::size_t words) {
    std::uint64_t sum = 0;
    for (std::size_t word = 0; word < words; ++word) {
        std::uint64_t value = 0;
        std::memcpy(&value, bytes + 8 * word, 8);
        sum += value * (0x9E3779B97F4A7C15 + 2 * word);
    }
    sum ^= sum >> 33;
    sum *= 0xFF51AFD7ED558CCD;
    sum ^= sum >> 33;
    sum *= 0xC4CEB9FE1A85EC53;
    return sum ^ (sum >> 33);
}

class TOpenTable {
public:
    // The place of the key of this hash for which same(place) holds; else
    // the place make() gives, which the key is then added at, and added is
    // set.
    template <typename Same, typename Make>
    std::uint32_t FindOrAdd(std::uint64_t hash, const Same& same, const Make& make, bool& added) {
        if (4 * (used_ + 1) > 3 * slots_.size()) {
            Grow();
        }
        const std::size_t mask = slots_.size() - 1;
        const auto tag = static_cast<std::uint32_t>(hash >> 32);
        for (std::size_t slot = tag & mask;; slot = (slot + 1) & mask) {
            const std::uint64_t entry = slots_[slot];
            if (entry == 0) {
                const std::uint32_t place = make();
                slots_[slot] = (static_cast<std::uint64_t>(place) + 1) << 32 | tag;
                ++used_;
                added = true;
                return place;
            }
            if (static_cast<std::uint32_t>(entry) == tag) {
                const auto place = static_cast<std::uint32_t>((entry >> 32) - 1);
                if (same(place)) {
                    added = false;
                    return place;
                }
            }
        }
    }

    // Asks for the slot a hash is looked up at first to be in the cache by
    // the time it is.
    void Prefetch(std::uint64_t hash) const {
#if defined(__GNUC__)
        // Asked for with no condition around it: GCC 12 leaves out a
        // prefetch made only where the table has slots. An empty table's
        // mask is 0, and a prefetch of no slot does nothing.
        __builtin_prefetch(slots_.data() + ((hash >> 32) & mask_));
#else
        (void)hash;
#endif
    }

    // Empties the table, keeping its memory.
    void Clear() {
        std::fill(slots_.begin(), slots_.end(), 0);
        used_ = 0;
    }

    // Room for so many keys without growing: a table whose size is known
    // ahead is made once, not copied at each doubling.
    void Reserve(std::size_t keys) {
        std::size_t size = std::max<std::size_t>(64, slots_.size());
        while (3 * size < 4 * (keys + 1)) {
            size *= 2;
        }
        if (size > slots_.size()) {
            Grow(size);
        }
    }

private:
    // Each entry is taken in the order of the old table, to the slot its
    // hash bits choose: the new table is written nearly in order.
    void Grow() { Grow(std::max<std::size_t>(64, 2 * slots_.size())); }
    void Grow(std::size_t size) {
        std::vector<std::uint64_t> old(size, 0);
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        mask_ = mask;
        for (const std::uint64_t entry : old) {
            if (entry != 0) {
                std::size_t slot = static_cast<std::uint32_t>(entry) & mask;
                while (slots_[slot] != 0) {
                    slot = (slot + 1) & mask;
                }
                slots_[slot] = entry;
            }
        }
    }

    std::vector<std::uint64_t> slots_;
    std::size_t mask_ = 0;  // the slots less one, 0 while there are none
    std::size_t used_ = 0;
};

// Byte strings, each once, at the places they were first met (0, 1, ...):
// found by their hash, the one met last asked first, as records one after
// another mostly share a value. Bytes fewer than sixteen, most values of
// most columns, are also held as two words with their count, which find
// them with no hash of bytes and no comparison of them. Its user keeps what
// it knows of each at the same place.
class TBytesPlaces {
public:
    // The place of the bytes; added is set where they are new.
    std::uint32_t PlaceOf(std::string_view bytes, bool& added) {
        const TWords words = WordsOf(bytes);
        if (!starts_.empty() && Same(last_, bytes, words)) {
            added = false;
            return last_;
        }
        last_ = table_.FindOrAdd(
            words.High != 0 ? HashOfWords(words) : HashOfBytes(bytes),
            [&](std::uint32_t place) { return Same(place, bytes, words); },
            [&] {
                starts_.push_back(static_cast<std::uint32_t>(bytes_.size()));
                bytes_ += bytes;
                words_.push_back(words);
                return static_cast<std::uint32_t>(starts_.size() - 1);
            },
            added);
        return last_;
    }
    // Whether these are the bytes met last.
    bool IsLast(std::string_view bytes) const {
        return !starts_.empty() && Same(last_, bytes, WordsOf(bytes));
    }
    std::size_t Count() const { return starts_.size(); }
    // Empties it, keeping its memory.
    void Clear() {
        table_.Clear();
        bytes_.clear();
        starts_.clear();
        words_.clear();
    }

private:
    // Fewer than sixteen bytes, eight to a word, their count plus one in
    // the top byte; both 0 for more.
    struct TWords {
        std::uint64_t Low = 0;
        std::uint64_t High = 0;
        bool operator==(const TWords&) const = default;
    };
    static TWords WordsOf(std::string_view bytes) {
        TWords words;
        if (bytes.size() >= 16) {
            return words;
        }
        words.High = std::uint64_t{bytes.size() + 1} << 56;
        for (std::size_t at = 0; at < bytes.size(); ++at) {
            const std::uint64_t byte = static_cast<unsigned char>(bytes[at]);
            (at < 8 ? words.Low : words.High) |= byte << (8 * (at % 8));
        }
        return words;
    }
    static std::uint64_t HashOfWords(const TWords& words) {
        return (words.Low ^ (words.High * 0xBF58476D1CE4E5B9)) * 0x9E3779B97F4A7C15;
    }
    bool Same(std::uint32_t place, std::string_view bytes, const TWords& words) const {
        return words.High != 0 ? words_[place] == words : BytesOf(place) == bytes;
    }
    std::string_view BytesOf(std::uint32_t place) const {
        const std::size_t next = std::size_t{place} + 1;
        const std::size_t end = next < starts_.size() ? starts_[next] : bytes_.size();
        return std::string_view(bytes_).substr(starts_[place], end - starts_[place]);
    }

    TOpenTable table_;
    std::string bytes_;  // each one's bytes, one after another
    std::vector<std::uint32_t> starts_;
    std::vector<TWords> words_;  // each one's
    std::uint32_t last_ = 0;
};

}  // namespace katalog
