#include "TableIndex.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "CatalogReader.h"
#include "Letters.h"
#include "Parallel.h"
#include "ParallelSort.h"
#include "Record.h"
#include "Scan.h"

namespace katalog {

void TTableIndex::TValueIds::Reserve(std::size_t records) {
    reserved_ = records;
    ReserveWords(records);
}

void TTableIndex::TValueIds::ReserveWords(std::size_t records) {
    words_.reserve(((records << shift_) + 63) / 64);
}

void TTableIndex::TValueIds::Widen(std::uint32_t most) {
    unsigned shift = shift_;
    while (shift < 5 && most > ((std::uint64_t{1} << (1u << shift)) - 1)) {
        ++shift;
    }
    TValueIds wider;
    wider.shift_ = shift;
    wider.mask_ = (std::uint64_t{1} << (1u << shift)) - 1;
    wider.reserved_ = reserved_;
    wider.ReserveWords(std::max(reserved_, count_));
    wider.words_.resize(((count_ << shift) + 63) / 64, 0);
    for (std::size_t record = 0; record < count_; ++record) {
        const std::size_t bit = record << shift;
        wider.words_[bit >> 6] |= static_cast<std::uint64_t>((*this)[record]) << (bit & 63);
    }
    wider.count_ = count_;
    *this = std::move(wider);
}

void TTableIndex::TValueIds::AppendMapped(const std::vector<std::uint16_t>& local,
                                          const std::vector<std::uint32_t>& global) {
    // Wider where a place no longer fits: the places so far copied once.
    const std::uint32_t most = global.empty() ? 0 : *std::max_element(global.begin(), global.end());
    if (most > mask_) {
        Widen(most);
    }
    const std::size_t bit = count_ << shift_;
    count_ += local.size();
    if (count_ > reserved_) {
        reserved_ = std::max(count_, 2 * reserved_);
        ReserveWords(reserved_);
    }
    words_.resize(((count_ << shift_) + 63) / 64, 0);
    if (most == 0) {
        return;  // every place 0, as the words hold already
    }
    // A word at a time: filled in a register, then stored.
    const unsigned width = 1u << shift_;
    std::uint64_t* word = words_.data() + (bit >> 6);
    unsigned at = bit & 63;
    std::uint64_t filling = at != 0 ? *word : 0;
    for (const std::uint16_t id : local) {
        filling |= static_cast<std::uint64_t>(global[id]) << at;
        at += width;
        if (at == 64) {
            *word++ = filling;
            filling = 0;
            at = 0;
        }
    }
    if (at != 0) {
        *word = filling;
    }
}

namespace {

// A column's values met in one block, each once, found by the bytes of the
// record it is read from: each record's bytes hashed and compared, and a
// value's text made only the first time its bytes are met.
class TBlockValues {
public:
    // The place of the value read from these bytes; textOf(), where they
    // are new, makes its text.
    template <typename TTextOf>
    std::uint16_t Of(std::string_view bytes, const TTextOf& textOf) {
        // Records one after another mostly share a column's value.
        if (!texts_.empty() && SameBytes(BytesOf(last_), bytes)) {
            return last_;
        }
        last_ = Find(bytes, textOf);
        return last_;
    }
    const std::vector<std::string>& Texts() const { return texts_; }
    void Clear() {
        std::fill(slots_.begin(), slots_.end(), 0);
        bytes_.clear();
        starts_.clear();
        texts_.clear();
    }

private:
    template <typename TTextOf>
    std::uint16_t Find(std::string_view bytes, const TTextOf& textOf) {
        if (2 * (texts_.size() + 1) > slots_.size()) {
            Grow();
        }
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = HashOf(bytes) & mask;; slot = (slot + 1) & mask) {
            const std::uint16_t held = slots_[slot];
            if (held == 0) {
                const auto place = static_cast<std::uint16_t>(texts_.size());
                slots_[slot] = place + 1;
                starts_.push_back(bytes_.size());
                bytes_ += bytes;
                texts_.push_back(textOf());
                return place;
            }
            if (SameBytes(BytesOf(held - 1), bytes)) {
                return held - 1;
            }
        }
    }
    // Half the columns are stored integers, four bytes each: compared and
    // hashed in a register.
    static bool SameBytes(std::string_view left, std::string_view right) {
        if (left.size() != right.size()) {
            return false;
        }
        if (left.size() == 4) {
            return std::memcmp(left.data(), right.data(), 4) == 0;
        }
        return left == right;
    }
    static std::size_t HashOf(std::string_view bytes) {
        if (bytes.size() == 4) {
            std::uint32_t value = 0;
            std::memcpy(&value, bytes.data(), 4);
            return static_cast<std::size_t>((value * std::uint64_t{0x9E3779B97F4A7C15}) >> 32);
        }
        return std::hash<std::string_view>{}(bytes);
    }
    std::string_view BytesOf(std::uint16_t place) const {
        const std::size_t next = std::size_t{place} + 1;
        const std::size_t end = next < starts_.size() ? starts_[next] : bytes_.size();
        return std::string_view(bytes_).substr(starts_[place], end - starts_[place]);
    }
    void Grow() {
        slots_.assign(std::max<std::size_t>(64, 2 * slots_.size()), 0);
        const std::size_t mask = slots_.size() - 1;
        for (std::uint16_t place = 0; place < texts_.size(); ++place) {
            std::size_t slot = HashOf(BytesOf(place)) & mask;
            while (slots_[slot] != 0) {
                slot = (slot + 1) & mask;
            }
            slots_[slot] = place + 1;
        }
    }

    std::vector<std::uint16_t> slots_;  // a place + 1, or 0 where empty
    std::string bytes_;                 // each value's bytes, one after another
    std::vector<std::size_t> starts_;
    std::vector<std::string> texts_;
    std::uint16_t last_ = 0;  // the place of the record before
};

// Ranks of items in an order, equal for items neither of which is before
// the other: keys[i] is item i's key.
template <typename TKey, typename TBefore>
std::vector<std::uint32_t> RanksOf(const std::vector<TKey>& keys, const TBefore& before,
                                   std::uint32_t& most) {
    std::vector<std::uint32_t> order(keys.size());
    for (std::size_t index = 0; index < order.size(); ++index) {
        order[index] = static_cast<std::uint32_t>(index);
    }
    const auto less = [&](std::uint32_t left, std::uint32_t right) {
        return before(keys[left], keys[right]);
    };
    ParallelSort(order, less);
    std::vector<std::uint32_t> ranks(keys.size());
    std::uint32_t rank = 0;
    for (std::size_t place = 0; place < order.size(); ++place) {
        if (place > 0 && less(order[place - 1], order[place])) {
            ++rank;
        }
        ranks[order[place]] = rank;
    }
    most = rank;
    return ranks;
}

// The items 0 to count - 1 in the order of their ranks, below ranks, and
// in their own order within a rank: a counting sort.
template <typename TRankOf>
std::vector<std::uint32_t> OrderByRank(std::size_t count, std::size_t ranks,
                                       const TRankOf& rankOf) {
    std::vector<std::uint32_t> starts(ranks + 1, 0);
    for (std::size_t item = 0; item < count; ++item) {
        ++starts[rankOf(item) + 1];
    }
    for (std::size_t rank = 1; rank < starts.size(); ++rank) {
        starts[rank] += starts[rank - 1];
    }
    std::vector<std::uint32_t> order(count);
    for (std::size_t item = 0; item < count; ++item) {
        order[starts[rankOf(item)]++] = static_cast<std::uint32_t>(item);
    }
    return order;
}

void Widen(std::optional<TNumberRange>& range, double number) {
    if (!range) {
        range = TNumberRange{number, number};
        return;
    }
    range->Least = std::min(range->Least, number);
    range->Most = std::max(range->Most, number);
}

}  // namespace

// The scan that makes the index: each block's values into tables of its
// own, on the thread that looks at it; joined to the index's as the blocks
// are taken, in file order.
struct TTableIndexWork {
    struct TBlock {
        TTableRow Row;  // the record's name, and a value's text where its bytes are new
        std::array<TBlockValues, TableColumnCount> Tables;
        // Of each record: a block's values fit two bytes.
        static_assert(CatalogReader::DefaultBlockSize / RecordSize < 0xFFFF);
        std::array<std::vector<std::uint16_t>, TableColumnCount> Ids;
        std::string Names;
        std::vector<std::uint32_t> NameLengths;

        void Record(const unsigned char* record) {
            std::string& name = Row.Values[0];
            DecodeText(record, layout::Name, name);
            Names += name;
            NameLengths.push_back(static_cast<std::uint32_t>(name.size()));
            for (std::size_t column = 1; column < TableColumnCount; ++column) {
                Ids[column].push_back(
                    Tables[column].Of(ValueBytesOf(record, column, name), [&]() -> std::string {
                        ReadTableColumn(record, column, Row);
                        return Row.Values[column];
                    }));
            }
        }
    };

    explicit TTableIndexWork(TTableIndex& index) : Index(index) {}

    void Take(TBlock& block) {
        std::vector<std::uint32_t> global;
        for (std::size_t column = 1; column < TableColumnCount; ++column) {
            TTableIndex::TColumnValues& values = Index.columns_[column];
            global.clear();
            for (const std::string& value : block.Tables[column].Texts()) {
                const auto [found, added] = Places[column].try_emplace(
                    value, static_cast<std::uint32_t>(values.Values.size()));
                if (added) {
                    values.Values.push_back(value);
                }
                global.push_back(found->second);
            }
            values.Ids.AppendMapped(block.Ids[column], global);
            block.Tables[column].Clear();
            block.Ids[column].clear();
        }
        std::size_t start = Index.names_.size();
        if (start == 0 && !block.NameLengths.empty()) {
            // Room for the names of all the records, as long as the first
            // block's are, and a quarter more.
            Index.names_.reserve(block.Names.size() * Expected * 5 /
                                 (4 * block.NameLengths.size()));
        }
        Index.names_ += block.Names;
        for (const std::uint32_t length : block.NameLengths) {
            if (Index.nameOffsets_.size() % TTableIndex::NamesABlock == 0) {
                Index.nameBlockStarts_.push_back(static_cast<std::uint32_t>(start));
            }
            Index.nameOffsets_.push_back(
                static_cast<std::uint16_t>(start - Index.nameBlockStarts_.back()));
            start += length;
        }
        Index.records_ += block.NameLengths.size();
        block.Names.clear();
        block.NameLengths.clear();
    }

    TTableIndex& Index;
    std::size_t Expected = 0;  // records, as the scan began
    std::array<std::unordered_map<std::string, std::uint32_t>, TableColumnCount> Places;
};

TTableIndex::TTableIndex(const TCatalogue& catalogue) {
    {
        TTableIndexWork work(*this);
        ScanCatalogue(
            catalogue, [] { return TTableIndexWork::TBlock{}; },
            [&work](TTableIndexWork::TBlock& block) {
                work.Take(block);
                return true;
            },
            [this, &work](std::size_t records) {
                work.Expected = records;
                nameOffsets_.reserve(records);
                nameBlockStarts_.reserve(records / NamesABlock + 1);
                for (std::size_t column = 1; column < TableColumnCount; ++column) {
                    columns_[column].Ids.Reserve(records);
                }
            });
    }
    for (std::size_t column = 1; column < TableColumnCount; ++column) {
        TColumnValues& values = columns_[column];
        TValueRanks ranks = RankValues(
            std::vector<std::string_view>(values.Values.begin(), values.Values.end()), column);
        for (const std::optional<double>& number : ranks.Numbers) {
            if (number) {
                Widen(ranges_[column], *number);
            }
        }
        values.Numbers = std::move(ranks.Numbers);
        values.Ranks = std::move(ranks.Ranks);
        values.FirstText = ranks.FirstText;
        values.MostRank = ranks.Most;
    }
    // The records in their names' order, file order among equal names, and
    // where a name equals the one before: made once.
    TNameOrder names = OrderNames(records_, [this](std::size_t record) { return NameOf(record); });
    nameOrder_ = std::move(names.Order);
    nameTies_ = std::move(names.Ties);
}

TValueRanks RankValues(const std::vector<std::string_view>& values, std::size_t column) {
    struct TKey {
        std::optional<double> Number;
        std::string Natural;
    };
    const auto before = [](const TKey& left, const TKey& right) {
        if (left.Number && right.Number) {
            return *left.Number < *right.Number;
        }
        if (left.Number || right.Number) {
            return left.Number.has_value();  // numbers before every text
        }
        return left.Natural < right.Natural;
    };
    const bool numbers = TableColumns[column].Kind == TColumnKind::Number;
    TValueRanks ranks;
    std::vector<TKey> keys;
    keys.reserve(values.size());
    for (const std::string_view value : values) {
        const std::optional<double> number = numbers ? DecimalOf(value) : std::nullopt;
        ranks.Numbers.push_back(number);
        keys.push_back({number, number ? std::string() : NaturalKey(value)});
    }
    ranks.Ranks = RanksOf(keys, before, ranks.Most);
    ranks.FirstText = ranks.Most + 1;
    for (std::size_t id = 0; id < keys.size(); ++id) {
        if (!keys[id].Number) {
            ranks.FirstText = std::min(ranks.FirstText, ranks.Ranks[id]);
        }
    }
    return ranks;
}

TNameOrder OrderNames(std::size_t count,
                      const std::function<std::string_view(std::size_t)>& nameOf) {
    // Sorted by the natural keys' first 32 bytes, held beside each name,
    // where nearly every comparison ends; by the whole keys only where two
    // longer keys begin alike; by file order among equals.
    constexpr std::size_t Held = 32;
    struct TNameKey {
        std::uint64_t Words[Held / 8];  // big-endian, zeros after the key's end
        std::uint32_t Length;           // the whole key's
        std::uint32_t Name;
    };
    // Left unmade until each range of names fills its own.
    TLargeVector<TNameKey> keys(count);
    ParallelForRanges(count, 4096, [&](std::size_t first, std::size_t last) {
        char bytes[Held];
        for (std::size_t name = first; name < last; ++name) {
            TNameKey& key = keys[name];
            std::fill(std::begin(bytes), std::end(bytes), '\0');
            const std::size_t length = NaturalKeyInto(nameOf(name), bytes, Held);
            key.Length = static_cast<std::uint32_t>(std::min<std::size_t>(length, UINT32_MAX));
            key.Name = static_cast<std::uint32_t>(name);
            for (std::size_t word = 0; word < Held / 8; ++word) {
                key.Words[word] =
                    BigEndianWord(reinterpret_cast<const unsigned char*>(bytes) + 8 * word);
            }
        }
    });
    const auto compare = [&nameOf](const TNameKey& left, const TNameKey& right) {
        for (std::size_t word = 0; word < Held / 8; ++word) {
            if (left.Words[word] != right.Words[word]) {
                return left.Words[word] < right.Words[word] ? -1 : 1;
            }
        }
        if (left.Length <= Held || right.Length <= Held) {
            // One key ends within the bytes held: the shorter is the other's start.
            return left.Length < right.Length ? -1 : (right.Length < left.Length ? 1 : 0);
        }
        const int order = NaturalKey(nameOf(left.Name)).compare(NaturalKey(nameOf(right.Name)));
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    };
    ParallelSort(keys.begin(), keys.end(), [&compare](const TNameKey& left, const TNameKey& right) {
        const int order = compare(left, right);
        return order != 0 ? order < 0 : left.Name < right.Name;
    });
    TNameOrder order;
    order.Order.resize(count);
    std::vector<std::uint8_t> ties(count, 0);
    ParallelForRanges(count, 4096, [&](std::size_t first, std::size_t last) {
        for (std::size_t place = first; place < last; ++place) {
            order.Order[place] = keys[place].Name;
            ties[place] = place > 0 && compare(keys[place - 1], keys[place]) == 0 ? 1 : 0;
        }
    });
    order.Ties.assign(ties.begin(), ties.end());
    return order;
}

std::vector<std::uint32_t> RankNames(std::size_t count,
                                     const std::function<std::string_view(std::size_t)>& nameOf,
                                     std::uint32_t& most) {
    const TNameOrder order = OrderNames(count, nameOf);
    std::vector<std::uint32_t> ranks(count, 0);
    std::uint32_t rank = 0;
    for (std::size_t place = 0; place < count; ++place) {
        if (place > 0 && !order.Ties[place]) {
            ++rank;
        }
        ranks[order.Order[place]] = rank;
    }
    most = rank;
    return ranks;
}

std::size_t TTableIndex::Bytes() const {
    std::size_t bytes = names_.capacity() + nameBlockStarts_.capacity() * 4 +
                        nameOffsets_.capacity() * 2 + nameOrder_.capacity() * 4 +
                        nameTies_.capacity() / 8;
    for (const TColumnValues& column : columns_) {
        bytes += column.Ids.Bytes() + column.Ranks.capacity() * 4 +
                 column.Numbers.capacity() * sizeof(std::optional<double>);
        for (const std::string& value : column.Values) {
            bytes += sizeof value + value.capacity();
        }
    }
    return bytes;
}

std::vector<std::uint32_t> TTableIndex::SortedRecords(const TTableSort& sort) const {
    if (sort.Column == 0) {
        // The names' order, made once: descending, the groups of equal
        // names turn round, each keeping file order.
        if (!sort.Descending) {
            return nameOrder_;
        }
        std::vector<std::uint32_t> sorted;
        sorted.reserve(records_);
        for (std::size_t end = records_; end > 0;) {
            std::size_t begin = end - 1;
            while (begin > 0 && nameTies_[begin]) {
                --begin;
            }
            sorted.insert(sorted.end(), nameOrder_.begin() + static_cast<std::ptrdiff_t>(begin),
                          nameOrder_.begin() + static_cast<std::ptrdiff_t>(end));
            end = begin;
        }
        return sorted;
    }
    // A counting sort by rank: file order within a rank, either way;
    // descending, the numbers turn round and so do the texts, which stay
    // after every number.
    const TColumnValues& values = columns_[sort.Column];
    const std::uint32_t most = values.MostRank;
    const std::uint32_t texts = values.FirstText;
    const auto rankOf = [&](std::size_t record) { return values.Ranks[values.Ids[record]]; };
    const auto placeOf = [&](std::uint32_t rank) {
        if (!sort.Descending) {
            return rank;
        }
        return rank < texts ? texts - 1 - rank : texts + most - rank;
    };
    return OrderByRank(records_, static_cast<std::size_t>(most) + 1,
                       [&](std::size_t record) { return placeOf(rankOf(record)); });
}

TTableListing TTableIndex::List(const TTableFilter& filter,
                                const std::optional<TTableSort>& sort) const {
    TTableListing listing;
    listing.Total = records_;
    listing.Ranges = ranges_;
    // Each filtered column's values, passing or not, once each.
    struct TActive {
        std::size_t Column;
        std::vector<std::uint8_t> Passes;
    };
    std::vector<TActive> active;
    TTableRow row;
    for (std::size_t column = 1; column < TableColumnCount; ++column) {
        if (filter.Columns[column].Empty()) {
            continue;
        }
        const TColumnValues& values = columns_[column];
        TActive& passes = active.emplace_back(TActive{column, {}});
        passes.Passes.resize(values.Values.size());
        for (std::size_t id = 0; id < values.Values.size(); ++id) {
            row.Values[column] = values.Values[id];
            row.Numbers[column] = values.Numbers[id];
            passes.Passes[id] = PassesColumn(filter.Columns[column], row, column) ? 1 : 0;
        }
    }
    const bool nameFiltered = !filter.Columns[0].Empty();
    std::vector<std::size_t> textColumns;
    for (std::size_t column = 1; column < TableColumnCount; ++column) {
        if (TableColumns[column].Kind == TColumnKind::Text) {
            textColumns.push_back(column);
        }
    }
    // The names' own order is read where it is kept, not copied.
    const bool byName = sort && sort->Column == 0 && !sort->Descending;
    const std::vector<std::uint32_t> sorted =
        sort && !byName ? SortedRecords(*sort) : std::vector<std::uint32_t>();
    const std::vector<std::uint32_t>& order = byName ? nameOrder_ : sorted;
    // The records in file order, in ranges on all cores, each range's
    // counts of its own: which pass, and, unsorted, the passing records
    // themselves. Sorted, a second round over ranges of the order takes
    // the passing records in it. Each round reads its records' places one
    // after another.
    struct TPart {
        std::vector<std::uint32_t> Records;
        std::array<std::vector<std::size_t>, TableColumnCount> Counts;
    };
    std::vector<std::uint8_t> passing(sort ? records_ : 0);
    const auto partOf = [&](std::size_t first, std::size_t last) {
        TPart part;
        for (const std::size_t column : textColumns) {
            part.Counts[column].assign(columns_[column].Values.size(), 0);
        }
        if (!sort) {
            part.Records.reserve(last - first);  // pages only as they are written
        }
        TTableRow nameRow;
        for (std::size_t record = first; record < last; ++record) {
            // A record passes where no filter fails it; it counts for a
            // text column where none fails it, or only that column's own.
            std::size_t failed = 0;
            std::size_t failedColumn = TableColumnCount;
            if (nameFiltered) {
                nameRow.Values[0].assign(NameOf(record));
                if (!PassesColumn(filter.Columns[0], nameRow, 0)) {
                    failed = 1;
                    failedColumn = 0;
                }
            }
            for (std::size_t index = 0; index < active.size() && failed < 2; ++index) {
                const TActive& column = active[index];
                if (column.Passes[columns_[column.Column].Ids[record]] == 0) {
                    ++failed;
                    failedColumn = column.Column;
                }
            }
            if (failed == 0) {
                if (sort) {
                    passing[record] = 1;
                } else {
                    part.Records.push_back(static_cast<std::uint32_t>(record));
                }
                for (const std::size_t column : textColumns) {
                    ++part.Counts[column][columns_[column].Ids[record]];
                }
            } else if (failed == 1 && failedColumn != 0 &&
                       TableColumns[failedColumn].Kind == TColumnKind::Text) {
                ++part.Counts[failedColumn][columns_[failedColumn].Ids[record]];
            }
        }
        return part;
    };
    const std::size_t ranges = std::max<std::size_t>(1, std::min(Workers() * 4, records_ >> 14));
    const auto firstOf = [&](std::size_t range) { return records_ * range / ranges; };
    std::vector<TPart> parts(ranges);
    ParallelFor(ranges, [&](std::size_t range) {
        parts[range] = partOf(firstOf(range), firstOf(range + 1));
    });
    if (sort) {
        ParallelFor(ranges, [&](std::size_t range) {
            std::vector<std::uint32_t>& taken = parts[range].Records;
            taken.reserve(firstOf(range + 1) - firstOf(range));
            for (std::size_t place = firstOf(range); place < firstOf(range + 1); ++place) {
                if (passing[order[place]] != 0) {
                    taken.push_back(order[place]);
                }
            }
        });
    }
    // Joined: each range's records copied to their place at once, the
    // counts summed.
    std::vector<std::size_t> starts(ranges + 1, 0);
    for (std::size_t range = 0; range < ranges; ++range) {
        starts[range + 1] = starts[range] + parts[range].Records.size();
    }
    listing.Records.resize(starts[ranges]);
    ParallelFor(ranges, [&](std::size_t range) {
        std::copy(parts[range].Records.begin(), parts[range].Records.end(),
                  listing.Records.begin() + static_cast<std::ptrdiff_t>(starts[range]));
        std::vector<std::uint32_t>().swap(parts[range].Records);
    });
    TPart whole;
    for (const std::size_t column : textColumns) {
        whole.Counts[column].assign(columns_[column].Values.size(), 0);
        for (const TPart& part : parts) {
            for (std::size_t id = 0; id < part.Counts[column].size(); ++id) {
                whole.Counts[column][id] += part.Counts[column][id];
            }
        }
    }
    const auto& counts = whole.Counts;
    for (const std::size_t column : textColumns) {
        const TColumnValues& values = columns_[column];
        for (std::size_t id = 0; id < values.Values.size(); ++id) {
            if (counts[column][id] > 0) {
                listing.Counts[column].push_back({values.Values[id], counts[column][id]});
            }
        }
        std::sort(listing.Counts[column].begin(), listing.Counts[column].end(),
                  [](const TValueCount& left, const TValueCount& right) {
                      // Values equal but for letter case in the order of their bytes.
                      const int order = CompareNaturally(left.Value, right.Value);
                      return order != 0 ? order < 0 : left.Value < right.Value;
                  });
    }
    return listing;
}

}  // namespace katalog
