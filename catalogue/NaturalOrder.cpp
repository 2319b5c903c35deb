#include "NaturalOrder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <utility>

#include "LargeAllocator.h"
#include "Letters.h"
#include "Parallel.h"
#include "ParallelSort.h"
#include "Utf8.h"

namespace katalog {

int CompareNaturally(std::string_view left, std::string_view right) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < left.size() && j < right.size()) {
        if (digit(left[i]) && digit(right[j])) {
            // Leading zeros write no more; then the longer run is the larger.
            while (i < left.size() && left[i] == '0') {
                ++i;
            }
            while (j < right.size() && right[j] == '0') {
                ++j;
            }
            std::size_t endI = i;
            std::size_t endJ = j;
            while (endI < left.size() && digit(left[endI])) {
                ++endI;
            }
            while (endJ < right.size() && digit(right[endJ])) {
                ++endJ;
            }
            if (endI - i != endJ - j) {
                return endI - i < endJ - j ? -1 : 1;
            }
            if (const int order = left.substr(i, endI - i).compare(right.substr(j, endJ - j))) {
                return order < 0 ? -1 : 1;
            }
            i = endI;
            j = endJ;
            continue;
        }
        const auto byteX = static_cast<unsigned char>(left[i]);
        const auto byteY = static_cast<unsigned char>(right[j]);
        if (byteX < 0x80 && byteY < 0x80) {  // most of every catalogue
            const unsigned char lowerX = AsciiLower(byteX);
            const unsigned char lowerY = AsciiLower(byteY);
            if (lowerX != lowerY) {
                return lowerX < lowerY ? -1 : 1;
            }
            ++i;
            ++j;
            continue;
        }
        // A byte that begins no character compares as the byte.
        const TUtf8Character x = DecodeUtf8(left, i);
        const TUtf8Character y = DecodeUtf8(right, j);
        const char32_t foldedX =
            x.Length == 0 ? static_cast<unsigned char>(left[i]) : FoldedCharacter(x.CodePoint);
        const char32_t foldedY =
            y.Length == 0 ? static_cast<unsigned char>(right[j]) : FoldedCharacter(y.CodePoint);
        if (foldedX != foldedY) {
            return foldedX < foldedY ? -1 : 1;
        }
        i += std::max<std::size_t>(1, x.Length);
        j += std::max<std::size_t>(1, y.Length);
    }
    return (i < left.size()) - (j < right.size());
}

std::size_t NaturalKeyInto(std::string_view text, char* into, std::size_t room) {
    // A run of digits: a byte below every letter and above every sign
    // before "0", its length without leading zeros, then its digits, so
    // that a longer run is a larger number. Every other character folded,
    // as UTF-8, whose byte order is that of the code points.
    std::size_t length = 0;
    const auto put = [&](char byte) {
        if (length < room) {
            into[length] = byte;
        }
        ++length;
    };
    std::size_t index = 0;
    while (index < text.size()) {
        const auto byte = static_cast<unsigned char>(text[index]);
        if (byte >= '0' && byte <= '9') {
            while (index < text.size() && text[index] == '0') {
                ++index;
            }
            std::size_t end = index;
            while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
                ++end;
            }
            put('0');
            put(static_cast<char>(std::min<std::size_t>(end - index, 0xFF)));
            for (; index < end; ++index) {
                put(text[index]);
            }
        } else if (byte < 0x80) {
            put(static_cast<char>(AsciiLower(byte)));
            ++index;
        } else {
            const TUtf8Character character = DecodeUtf8(text, index);
            if (character.Length == 0) {
                put(text[index++]);
                continue;
            }
            char encoded[4];
            const std::size_t bytes = EncodeUtf8(FoldedCharacter(character.CodePoint), encoded);
            for (std::size_t at = 0; at < bytes; ++at) {
                put(encoded[at]);
            }
            index += character.Length;
        }
    }
    return length;
}

std::string NaturalKey(std::string_view text) {
    // A digit becomes at most three bytes, as does any other character.
    std::string key(3 * text.size(), '\0');
    const std::size_t length = NaturalKeyInto(text, key.data(), key.size());
    if (length > key.size()) {
        key.assign(length, '\0');
        NaturalKeyInto(text, key.data(), key.size());
    }
    key.resize(length);
    return key;
}

namespace {

// A text's natural key's first 32 bytes, held beside its item, where
// nearly every comparison ends: the whole keys are compared only where
// two longer keys begin alike.
constexpr std::size_t Held = 32;
struct TNaturalKey {
    std::uint64_t Words[Held / 8];  // big-endian, zeros after the key's end
    std::uint32_t Length;           // the whole key's
    std::uint32_t Item;
};

unsigned ByteOf(const TNaturalKey& key, std::size_t at) {
    return static_cast<unsigned>(key.Words[at / 8] >> (56 - 8 * (at % 8))) & 0xFF;
}

// Sorts the keys at items, which begin alike up to their byte at, by less:
// by that byte into other, each byte's keys then sorted by the next byte
// on, back and forth between the two, until few are left to sort by less,
// or none differ within the bytes held. The keys sorted end at items where
// back is false, else at other. Twice as fast as std::sort over names, and
// as deep as the bytes held.
template <typename Less>
void SortByBytes(TNaturalKey* items, TNaturalKey* other, bool back, std::size_t count,
                 std::size_t at, const Less& less) {
    constexpr std::size_t Few = 64;
    while (count >= Few && at < Held) {
        std::array<std::size_t, 256> starts{};
        for (std::size_t item = 0; item < count; ++item) {
            ++starts[ByteOf(items[item], at)];
        }
        if (starts[ByteOf(items[0], at)] == count) {
            // All alike here, as where texts begin alike: on to the first
            // byte of the word where any differ, or to the next word.
            const std::size_t word = at / 8;
            std::uint64_t differ = 0;
            for (std::size_t item = 1; item < count; ++item) {
                differ |= items[item].Words[word] ^ items[0].Words[word];
            }
            at = differ == 0 ? 8 * (word + 1)
                             : std::max(at + 1, 8 * word + std::countl_zero(differ) / 8);
            continue;
        }
        std::size_t start = 0;
        for (std::size_t& next : starts) {
            start += std::exchange(next, start);
        }
        std::array<std::size_t, 256> ends = starts;
        for (std::size_t item = 0; item < count; ++item) {
            other[ends[ByteOf(items[item], at)]++] = items[item];
        }
        for (std::size_t byte = 0; byte < 256; ++byte) {
            if (ends[byte] > starts[byte]) {
                SortByBytes(other + starts[byte], items + starts[byte], !back,
                            ends[byte] - starts[byte], at + 1, less);
            }
        }
        return;
    }
    std::sort(items, items + count, less);
    if (back) {
        std::copy(items, items + count, other);
    }
}

// The order, its keys in keys, the sort's buffer in kept where there is
// one, else each range's own, made and let go by its worker.
TNaturalOrder OrderIn(std::size_t count, const std::function<std::string_view(std::size_t)>& textOf,
                      TLargeVector<TNaturalKey>& keys, TLargeVector<TNaturalKey>* kept) {
    // Sorted by the keys' bytes held, then by the whole keys, then by the
    // items' own order among equals.
    // Left unmade until each range of names fills its own.
    keys.resize(count);
    if (kept != nullptr) {
        kept->resize(count);
    }
    ParallelForRanges(count, 4096, [&](std::size_t first, std::size_t last) {
        char bytes[Held];
        for (std::size_t item = first; item < last; ++item) {
            TNaturalKey& key = keys[item];
            std::fill(std::begin(bytes), std::end(bytes), '\0');
            const std::size_t length = NaturalKeyInto(textOf(item), bytes, Held);
            key.Length = static_cast<std::uint32_t>(std::min<std::size_t>(length, UINT32_MAX));
            key.Item = static_cast<std::uint32_t>(item);
            for (std::size_t word = 0; word < Held / 8; ++word) {
                key.Words[word] =
                    BigEndianWord(reinterpret_cast<const unsigned char*>(bytes) + 8 * word);
            }
        }
    });
    const auto compare = [&textOf](const TNaturalKey& left, const TNaturalKey& right) {
        for (std::size_t word = 0; word < Held / 8; ++word) {
            if (left.Words[word] != right.Words[word]) {
                return left.Words[word] < right.Words[word] ? -1 : 1;
            }
        }
        if (left.Length <= Held || right.Length <= Held) {
            // One key ends within the bytes held: the shorter is the other's start.
            return left.Length < right.Length ? -1 : (right.Length < left.Length ? 1 : 0);
        }
        const int order = NaturalKey(textOf(left.Item)).compare(NaturalKey(textOf(right.Item)));
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    };
    // Nearly every comparison ends at a word: tested there first, with no
    // order of three ways made.
    const auto less = [&compare](const TNaturalKey& left, const TNaturalKey& right) {
        for (std::size_t word = 0; word < Held / 8; ++word) {
            if (left.Words[word] != right.Words[word]) {
                return left.Words[word] < right.Words[word];
            }
        }
        const int order = compare(left, right);
        return order != 0 ? order < 0 : left.Item < right.Item;
    };
    // Each range sorted by its bytes, with as much room beside it: the same
    // range of the room kept, or its own, let go at once by its worker
    // (letting go of it all after would take a seventh of the order's time).
    using TIterator = TLargeVector<TNaturalKey>::iterator;
    ParallelSortWith(keys.begin(), keys.end(), less, [&](TIterator begin, TIterator end) {
        const auto size = static_cast<std::size_t>(end - begin);
        if (size < 2) {
            return;
        }
        if (kept != nullptr) {
            SortByBytes(&*begin, kept->data() + (begin - keys.begin()), false, size, 0, less);
            return;
        }
        TLargeVector<TNaturalKey> own(size);
        SortByBytes(&*begin, own.data(), false, size, 0, less);
    });
    TNaturalOrder order;
    order.Order.resize(count);
    std::vector<std::uint8_t> ties(count, 0);
    ParallelForRanges(count, 4096, [&](std::size_t first, std::size_t last) {
        for (std::size_t place = first; place < last; ++place) {
            order.Order[place] = keys[place].Item;
            ties[place] = place > 0 && compare(keys[place - 1], keys[place]) == 0 ? 1 : 0;
        }
    });
    order.Ties.assign(ties.begin(), ties.end());
    return order;
}

}  // namespace

struct TNaturalOrderRoom::TKeys {
    TLargeVector<TNaturalKey> Keys;
    TLargeVector<TNaturalKey> Other;  // as large, for the sort by bytes
};

TNaturalOrderRoom::TNaturalOrderRoom() : keys_(std::make_unique<TKeys>()) {}
TNaturalOrderRoom::~TNaturalOrderRoom() = default;

TNaturalOrder OrderNaturally(std::size_t count,
                             const std::function<std::string_view(std::size_t)>& textOf) {
    TLargeVector<TNaturalKey> keys;
    return OrderIn(count, textOf, keys, nullptr);
}

TNaturalOrder OrderNaturally(std::size_t count,
                             const std::function<std::string_view(std::size_t)>& textOf,
                             TNaturalOrderRoom& room) {
    return OrderIn(count, textOf, room.keys_->Keys, &room.keys_->Other);
}

}  // namespace katalog
