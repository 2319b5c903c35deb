// The first rows of the whole catalogue in an order, found in one pass
// that reads the sort's column alone: each block keeps its best records,
// the best of all are kept as the blocks are taken, and a table of those
// records alone is made, to show while the whole table is read.
#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Catalogue.h"
#include "Letters.h"
#include "NaturalOrder.h"
#include "Scan.h"
#include "TypeTable.h"

namespace katalog {

namespace {

// A record's place in a sort: its value as the column ranks it, and its
// number for ties, in file order either way.
struct TSortKey {
    bool Text = true;  // no number: after every number, either way
    double Number = 0;
    std::string Value;
    std::size_t Record = 0;
};

// The table's sort, on keys: numbers numerically before the texts that are
// none, texts and names in natural order, each turned round descending.
class TSortOrder {
public:
    explicit TSortOrder(const TTableSort& sort)
        : sort_(sort),
          numbers_(sort.Column < TableColumnCount &&
                   Properties[sort.Column].Kind == TPropertyKind::Number) {
        if (sort.Column >= TableColumnCount) {
            throw std::out_of_range("no column to sort by");
        }
    }

    // Whether a record of key a lists before one of key b.
    bool operator()(const TSortKey& a, const TSortKey& b) const {
        if (a.Text != b.Text) {
            return b.Text;
        }
        int order = 0;
        if (a.Text) {
            order = CompareNaturally(a.Value, b.Value);
        } else if (a.Number != b.Number) {
            order = a.Number < b.Number ? -1 : 1;
        }
        if (order != 0) {
            return sort_.Descending ? order > 0 : order < 0;
        }
        return a.Record < b.Record;
    }

    // Whether a record's name, sorted by, is seen from its first bytes not
    // to list before the key's, without decoding it: ASCII, the same in the
    // code page as in UTF-8, compares byte by byte, letter case ignored, as
    // natural order compares it up to where both hold a digit, which begins
    // two numbers.
    bool NameNotBefore(const unsigned char* record, const TSortKey& key) const {
        if (sort_.Column != 0) {
            return false;
        }
        const unsigned char* name = record + layout::Name.Offset + 1;
        const std::size_t length = std::min(TextLength(record, layout::Name), key.Value.size());
        for (std::size_t at = 0; at < length; ++at) {
            const unsigned char mine = name[at];
            const auto theirs = static_cast<unsigned char>(key.Value[at]);
            const auto plain = [](unsigned char c) { return c >= 0x20 && c < 0x7F; };
            const auto digit = [](unsigned char c) { return c >= '0' && c <= '9'; };
            if (!plain(mine) || !plain(theirs) || (digit(mine) && digit(theirs))) {
                return false;
            }
            const unsigned char lowerMine = AsciiLower(mine);
            const unsigned char lowerTheirs = AsciiLower(theirs);
            if (lowerMine != lowerTheirs) {
                return sort_.Descending ? lowerMine < lowerTheirs : lowerMine > lowerTheirs;
            }
        }
        return false;
    }

    // The key's value, of a record's bytes; the name is decoded into name
    // where the value is made from it, and number is the column's own, of
    // no use here: a value ranks by its text.
    void ValueOf(const unsigned char* record, std::string& name, std::optional<double>& number,
                 TSortKey& key) const {
        if (sort_.Column == 0) {
            DecodeText(record, layout::Name, key.Value);
            return;
        }
        DecodeText(record, layout::Name, name);
        ReadColumn(record, sort_.Column, name, key.Value, number);
        if (numbers_) {
            const std::optional<double> decimal = DecimalOf(key.Value);
            key.Text = !decimal;
            key.Number = decimal.value_or(0);
        }
    }

private:
    TTableSort sort_;
    bool numbers_;
};

// The best records met, up to a count, with their bytes; the one that
// lists last on top of a heap, to be put out by a better one.
class TBest {
public:
    struct TKept {
        TSortKey Key;
        std::array<unsigned char, RecordSize> Bytes{};
    };

    TBest(const TSortOrder& order, std::size_t count) : order_(order), count_(count) {
        kept_.reserve(count);
        heap_.reserve(count);
    }

    // Kept where it lists before the last of those kept, or where fewer
    // are kept than the count: the key is swapped in, and the caller's
    // key left with the one put out, its text's room to be used again.
    void Offer(TSortKey& key, const unsigned char* record) {
        const auto later = [this](std::size_t a, std::size_t b) {
            return order_(kept_[a].Key, kept_[b].Key);
        };
        std::size_t slot = kept_.size();
        if (heap_.size() < count_) {
            kept_.emplace_back();
            heap_.push_back(slot);
        } else if (count_ > 0 && order_(key, kept_[heap_.front()].Key)) {
            std::pop_heap(heap_.begin(), heap_.end(), later);
            slot = heap_.back();
        } else {
            return;
        }
        TKept& kept = kept_[slot];
        std::swap(kept.Key, key);
        std::memcpy(kept.Bytes.data(), record, RecordSize);
        std::push_heap(heap_.begin(), heap_.end(), later);
    }
    std::vector<TKept>& Kept() { return kept_; }
    bool Full() const { return count_ > 0 && heap_.size() == count_; }
    // Of a full one: the one that lists last.
    const TSortKey& Last() const { return kept_[heap_.front()].Key; }
    void Clear() {
        kept_.clear();
        heap_.clear();
    }

private:
    const TSortOrder& order_;
    std::size_t count_;
    std::vector<TKept> kept_;
    std::vector<std::size_t> heap_;  // places in kept_
};

// The last of the best records of the blocks taken so far, once there are
// as many as asked for: a record that does not list before it is not
// looked at again.
class TBar {
public:
    void Set(const TSortKey& key) {
        const std::lock_guard lock(mutex_);
        key_ = key;
    }
    std::optional<TSortKey> Get() const {
        const std::lock_guard lock(mutex_);
        return key_;
    }

private:
    mutable std::mutex mutex_;
    std::optional<TSortKey> key_;
};

// A block's best. Its records are numbered from Later on: a block looked
// at is after every block taken, so that a record only as good as the
// bar lists after it.
struct TFirstRowsBlock {
    static constexpr std::size_t Later = std::size_t{1} << 62;

    const TSortOrder& Order;
    const TBar& Bar;
    TBest Best;
    TSortKey Key;
    std::optional<TSortKey> Below;  // the bar as the block began
    std::string Name;
    std::optional<double> Number;
    std::size_t Counted = 0;

    void Record(const unsigned char* record) {
        if (Counted == 0) {
            Below = Bar.Get();
        }
        if (Below && Order.NameNotBefore(record, *Below)) {
            ++Counted;
            return;
        }
        Order.ValueOf(record, Name, Number, Key);
        Key.Record = Later + Counted++;
        if (!Below || Order(Key, *Below)) {
            Best.Offer(Key, record);
        }
    }
};

}  // namespace

TTypeTable TTypeTable::FirstRows(const TCatalogue& catalogue, const TTableSort& sort,
                                 std::size_t count, std::stop_token stop) {
    const TCatalogueState state = StateOf(catalogue);
    count = std::min(count, FirstRowsAtMost);
    const TSortOrder order(sort);
    TBest best(order, count);
    TBar bar;
    std::size_t first = 0;  // the block's first record
    ScanCatalogue(
        catalogue,
        [&] { return TFirstRowsBlock{order, bar, TBest(order, count), {}, {}, {}, {}, 0}; },
        [&](TFirstRowsBlock& block) {
            for (TBest::TKept& kept : block.Best.Kept()) {
                kept.Key.Record = first + (kept.Key.Record - TFirstRowsBlock::Later);
                best.Offer(kept.Key, kept.Bytes.data());
            }
            if (best.Full()) {
                bar.Set(best.Last());
            }
            first += block.Counted;
            block.Best.Clear();
            block.Counted = 0;
            return !stop.stop_requested();
        });
    if (stop.stop_requested()) {
        throw TTableReadStopped();
    }
    // In file order, so that ties list in it as in the whole table.
    std::vector<TBest::TKept>& kept = best.Kept();
    std::sort(kept.begin(), kept.end(), [](const TBest::TKept& a, const TBest::TKept& b) {
        return a.Key.Record < b.Key.Record;
    });
    std::string records;
    records.reserve(kept.size() * RecordSize);
    for (const TBest::TKept& record : kept) {
        records.append(reinterpret_cast<const char*>(record.Bytes.data()), RecordSize);
    }
    return TTypeTable(catalogue, state, records);
}

}  // namespace katalog
