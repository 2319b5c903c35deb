// The table in memory as one scan makes it: each block's rows and values
// on the thread that looks at it, joined as the blocks are taken, then
// each column ranked and the names ordered.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CatalogReader.h"
#include "NaturalOrder.h"
#include "OpenTable.h"
#include "Parallel.h"
#include "Scan.h"
#include "TypeTable.h"

namespace katalog {

namespace {

// Whether a block's values, or rows, are not worth looking for: fewer than
// one in eight of those met alike, over so many met (at first, half a
// block).
bool FewAlike(std::size_t met, std::size_t distinct, std::size_t over = 256) {
    return met >= over && 8 * (met - distinct) < met;
}

// One in 64 texts, by a hash of their first and last eight bytes and their
// length: cheap to tell, and the same for texts alike.
bool InSample(std::string_view text) {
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
    // Each word times a multiplier of its own, odd, summed: a difference in
    // one word always changes the sum, and no word waits for the one before
    // it as in a chain of mixes. Mixed once at the end, so that the high
    // half, which chooses the slot, hangs on every bit.
    static std::uint64_t HashOfRest(const unsigned char* record) {
        std::uint64_t sum = 0;
        for (std::size_t word = 0; word < RestWords; ++word) {
            std::uint64_t value = 0;
            std::memcpy(&value, record + RestStart + 8 * word, 8);
            sum += value * (0x9E3779B97F4A7C15 + 2 * word);
        }
        sum ^= sum >> 32;
        sum *= 0xBF58476D1CE4E5B9;
        return sum ^ (sum >> 29);
    }

    TOpenTable table_;
    std::string bytes_;  // each row's bytes, one after another
    std::uint16_t rows_ = 0;
    std::size_t met_ = 0;
    bool off_ = false;
};

}  // namespace

// The scan that makes the table: each block's values into tables of its
// own, on the thread that looks at it; joined to the table's as the blocks
// are taken, in file order.
struct TTypeTableWork {
    struct TBlock {
        const TTypeTable::TParts& Parts;
        std::string Name;
        std::string Scratch;  // a derived value's bytes, put together
        std::optional<double> Number;
        std::array<TBlockValues, TableColumnCount> Tables;
        // Of each row (of each record, for a column made from the name): a
        // block's values fit two bytes.
        static_assert(CatalogReader::DefaultBlockSize / RecordSize < 0xFFFF);
        std::array<std::vector<std::uint16_t>, TableColumnCount> Ids;
        std::vector<std::uint16_t> RowOfRecord;
        std::string Names;
        std::vector<std::uint32_t> NameLengths;
        std::size_t Counted = 0;  // records since the block was last taken
        TBlockRows Rows;

        // The columns held: those made from the name, and the others.
        std::vector<std::size_t> OfName;
        std::vector<std::size_t> OfRow;

        explicit TBlock(const TTypeTable::TParts& parts) : Parts(parts) {
            for (std::size_t column = 1; column < TableColumnCount; ++column) {
                if (parts.Holds(column)) {
                    (Properties[column].Origin == TPropertyOrigin::FromName ? OfName : OfRow)
                        .push_back(column);
                }
            }
        }

        void Record(const unsigned char* record) {
            ++Counted;
            DecodeText(record, layout::Name, Name);
            if (Parts.Holds(0)) {
                Names += Name;
                NameLengths.push_back(static_cast<std::uint32_t>(Name.size()));
            }
            for (const std::size_t column : OfName) {
                Look(record, column);
            }
            if (OfRow.empty()) {
                return;
            }
            bool newRow = false;
            RowOfRecord.push_back(Rows.RowOf(record, newRow));
            if (newRow) {
                for (const std::size_t column : OfRow) {
                    Look(record, column);
                }
            }
        }

        // The place of the record's value among the block's.
        void Look(const unsigned char* record, std::size_t column) {
            Ids[column].push_back(Tables[column].Of(
                ColumnBytes(record, column, Name, Scratch),
                [&](std::string& text) { ReadColumn(record, column, Name, text, Number); }));
        }
    };

    explicit TTypeTableWork(TTypeTable& table) : Table(table) {}

    // A block's values to the table's: each text's place among the
    // column's, added where it is new.
    void TakeValues(TBlock& block, std::size_t column) {
        TTypeTable::TColumnValues& values = Table.columns_[column];
        std::vector<std::uint32_t>& global = Global[column];
        global.clear();
        const TBlockValues& texts = block.Tables[column];
        const auto add = [&values](std::string_view text) {
            values.Texts += text;
            values.Starts.push_back(static_cast<std::uint32_t>(values.Texts.size()));
            return static_cast<std::uint32_t>(values.Starts.size() - 2);
        };
        const bool unlooked = Unlooked[column];
        if (unlooked) {
            TakeOwnValues(block, column);
        }
        // Each value's slot asked for ahead of its look: where most are new,
        // the looks wait for the memory at once rather than one after another.
        std::vector<std::uint64_t>& hashes = Hashes[column];
        hashes.clear();
        constexpr std::size_t Ahead = 16;
        for (std::size_t index = 0; index < texts.Count() && !unlooked; ++index) {
            hashes.push_back(HashOfBytes(texts.Text(index)));
            if (index < Ahead) {
                Places[column].Prefetch(hashes.back());
            }
        }
        for (std::size_t index = 0; index < hashes.size(); ++index) {
            if (index + Ahead < hashes.size()) {
                Places[column].Prefetch(hashes[index + Ahead]);
            }
            const std::string_view text = texts.Text(index);
            bool added = false;
            global.push_back(Places[column].FindOrAdd(
                hashes[index],
                [&](std::uint32_t place) { return Table.ValueText(column, place) == text; },
                [&] { return add(text); }, added));
        }
        if (Properties[column].Origin == TPropertyOrigin::FromName) {
            values.Ids.AppendMapped(block.Ids[column], global);
        } else {
            // Each row's place, then each record's by its row.
            std::vector<std::uint32_t>& rowPlaces = RowPlaces[column];
            rowPlaces.clear();
            for (const std::uint16_t local : block.Ids[column]) {
                rowPlaces.push_back(global[local]);
            }
            values.Ids.AppendMapped(block.RowOfRecord, rowPlaces);
        }
        block.Tables[column].Clear(Unlooked[column]);
        block.Ids[column].clear();
    }

    // A block's values of a column taken each as its own, all at once: a
    // repeat is joined as the column is ranked. Where the block's own looks
    // found them mostly alike, or the values in the sample (InSample, told
    // on the readers from the second block on) were mostly met before, the
    // column's later values are looked up again, among all taken so far:
    // a column of a few thousand values met in turn, or drawn at random,
    // would otherwise hold and sort a text a record.
    void TakeOwnValues(TBlock& block, std::size_t column) {
        TTypeTable::TColumnValues& values = Table.columns_[column];
        const TBlockValues& texts = block.Tables[column];
        std::vector<std::uint32_t>& global = Global[column];
        const auto begin = static_cast<std::uint32_t>(values.Texts.size());
        const auto first = static_cast<std::uint32_t>(values.Starts.size() - 1);
        values.Texts += texts.Texts();
        for (const std::uint32_t end : texts.Ends()) {
            global.push_back(static_cast<std::uint32_t>(first + global.size()));
            values.Starts.push_back(begin + end);
        }
        TSample& sample = Samples[column];
        for (const std::uint32_t index : texts.Sampled()) {
            const std::string_view text = texts.Text(index);
            bool added = false;
            sample.Places.FindOrAdd(
                HashOfBytes(text),
                [&](std::uint32_t place) { return Table.ValueText(column, place) == text; },
                [&] { return first + index; }, added);
            ++sample.Met;
            sample.Again += added ? 0 : 1;
        }
        if (!texts.MostlyAlike() && (sample.Met < 64 || 8 * sample.Again < sample.Met)) {
            return;
        }
        Unlooked[column] = false;
        sample = {};
        for (std::uint32_t place = 0; place < Table.ValueCount(column); ++place) {
            const std::string_view text = Table.ValueText(column, place);
            bool added = false;
            Places[column].FindOrAdd(
                HashOfBytes(text),
                [&](std::uint32_t at) { return Table.ValueText(column, at) == text; },
                [&] { return place; }, added);
        }
    }

    void TakeNames(TBlock& block) {
        TTypeTable& table = Table;
        std::size_t start = table.names_.size();
        if (start == 0 && !block.NameLengths.empty()) {
            // Room for the names of all the records, as long as the first
            // block's are, and a quarter more.
            table.names_.reserve(block.Names.size() * Expected * 5 /
                                 (4 * block.NameLengths.size()));
        }
        table.names_ += block.Names;
        for (const std::uint32_t length : block.NameLengths) {
            if (table.nameOffsets_.size() % TTypeTable::NamesABlock == 0) {
                table.nameBlockStarts_.push_back(static_cast<std::uint32_t>(start));
            }
            table.nameOffsets_.push_back(
                static_cast<std::uint16_t>(start - table.nameBlockStarts_.back()));
            start += length;
        }
        block.Names.clear();
        block.NameLengths.clear();
    }

    // Where the first block's values of a column are mostly its own, as
    // where each record has its own, room for as many in every block, and
    // a quarter more, made at once: the column's texts are not copied and
    // their pages not touched anew each time they double. Each of its
    // values is then taken as its own, with no lookup: looking up a
    // million values, nearly all new, in file order, took longer than the
    // rest of the scan, and their ranking finds the few that repeat.
    void ReserveAsTheFirst(const TBlock& block, std::size_t records) {
        if (Table.records_ != 0 || records == 0 || Expected <= records) {
            return;
        }
        for (std::size_t column = 1; column < TableColumnCount; ++column) {
            const TBlockValues& texts = block.Tables[column];
            if (!Table.parts_.Holds(column) || 2 * texts.Count() < records) {
                continue;
            }
            const auto inAll = [&](std::size_t inBlock) {
                return inBlock * Expected / records * 5 / 4;
            };
            TTypeTable::TColumnValues& values = Table.columns_[column];
            values.Texts.reserve(inAll(texts.Bytes()));
            values.Starts.reserve(inAll(texts.Count()) + 1);
            values.MayRepeat = true;
            Unlooked[column] = true;
        }
    }

    // Room made for values each its own where the later blocks repeated
    // the first one's is given back.
    void FitRoom() {
        for (TTypeTable::TColumnValues& values : Table.columns_) {
            if (values.Texts.capacity() > 2 * values.Texts.size() + 4096) {
                values.Texts.shrink_to_fit();
            }
            if (values.Starts.capacity() > 2 * values.Starts.size() + 1024) {
                values.Starts.shrink_to_fit();
            }
        }
    }

    void Take(TBlock& block, std::size_t records) {
        ReserveAsTheFirst(block, records);
        // A block's columns of many values to look up are taken at once, a
        // task each, beside one task for the other columns and the
        // names: each column's values are its own, and a few tasks wake
        // fewer threads.
        std::vector<std::size_t>& many = Many;
        std::vector<std::size_t>& few = Few;
        many.clear();
        few.clear();
        for (const std::vector<std::size_t>* columns : {&block.OfRow, &block.OfName}) {
            for (const std::size_t column : *columns) {
                const bool lookups =
                    block.Tables[column].Count() >= ParallelFromValues && !Unlooked[column];
                (lookups ? many : few).push_back(column);
            }
        }
        const auto takeFew = [&] {
            for (const std::size_t column : few) {
                TakeValues(block, column);
            }
            TakeNames(block);
        };
        if (many.empty()) {
            takeFew();
        } else {
            ParallelFor(many.size() + 1, [&](std::size_t task) {
                if (task < many.size()) {
                    TakeValues(block, many[task]);
                } else {
                    takeFew();
                }
            });
        }
        block.Rows.Clear();
        block.RowOfRecord.clear();
        Table.records_ += records;
    }

    static constexpr std::size_t ParallelFromValues = 256;

    TTypeTable& Table;
    std::size_t Expected = 0;  // records, as the scan began
    std::array<TOpenTable, TableColumnCount> Places;
    // Of each column: whether its values are taken each as its own, and
    // the sample that tells when they no longer are.
    struct TSample {
        TOpenTable Places;
        std::size_t Met = 0;
        std::size_t Again = 0;
    };
    std::array<bool, TableColumnCount> Unlooked{};
    std::array<TSample, TableColumnCount> Samples;

private:
    // Each column's own, so that columns are taken at once.
    std::array<std::vector<std::uint32_t>, TableColumnCount> Global;
    std::array<std::vector<std::uint32_t>, TableColumnCount> RowPlaces;
    std::array<std::vector<std::uint64_t>, TableColumnCount> Hashes;
    std::vector<std::size_t> Many;  // a block's columns of many values
    std::vector<std::size_t> Few;   // and the others
};

TTypeTable::TTypeTable(const TCatalogue& catalogue, const TParts& parts, std::stop_token stop)
    : catalogue_(catalogue), state_(StateOf(catalogue)), parts_(parts) {
    {
        TTypeTableWork work(*this);
        ScanCatalogue(
            catalogue, [this] { return TTypeTableWork::TBlock(parts_); },
            [&work, &stop](TTypeTableWork::TBlock& block) {
                work.Take(block, block.Counted);
                block.Counted = 0;
                return !stop.stop_requested();
            },
            [this, &work](std::size_t records) {
                work.Expected = records;
                if (parts_.Holds(0)) {
                    nameOffsets_.reserve(records);
                    nameBlockStarts_.reserve(records / NamesABlock + 1);
                }
                for (std::size_t column = 1; column < TableColumnCount; ++column) {
                    if (parts_.Holds(column)) {
                        columns_[column].Ids.Reserve(records);
                    }
                }
            });
        work.FitRoom();
    }
    RankAll(stop);
}

TTypeTable::TTypeTable(const TCatalogue& catalogue, const TCatalogueState& state,
                       std::string_view records)
    : catalogue_(catalogue), state_(state), parts_(TParts::All()) {
    static_assert(FirstRowsAtMost <= CatalogReader::DefaultBlockSize / RecordSize);
    if (records.size() > FirstRowsAtMost * RecordSize) {
        throw std::logic_error("too many records for a table of the first rows");
    }
    {
        TTypeTableWork work(*this);
        TTypeTableWork::TBlock block(parts_);
        for (std::size_t at = 0; at + RecordSize <= records.size(); at += RecordSize) {
            block.Record(reinterpret_cast<const unsigned char*>(records.data()) + at);
        }
        work.Take(block, block.Counted);
    }
    RankAll({});
}

void TTypeTable::RankAll(const std::stop_token& stop) {
    const auto stopped = [&stop] {
        if (stop.stop_requested()) {
            throw TTableReadStopped();
        }
    };
    stopped();
    // The names ordered, and the columns of few values ranked, at once:
    // each its own. The names are task 0, which the calling thread runs:
    // their sort's own tasks are then taken up by the other threads as they
    // finish the columns, where on another thread the calling one would
    // wait for it, idle, and leave the sort to fewer threads. A column of
    // many values is ranked after, one at a time, each on all cores: their
    // sorts' keys at once would take as much memory again as the table.
    std::vector<std::size_t> few;
    std::vector<std::size_t> many;
    for (std::size_t column = 1; column < TableColumnCount; ++column) {
        if (parts_.Holds(column)) {
            (ValueCount(column) <= RankedAtOnceUpTo ? few : many).push_back(column);
        }
    }
    const std::size_t names = parts_.NameOrder ? 1 : 0;
    ParallelFor(names + few.size(), [&](std::size_t task) {
        if (task >= names) {
            TNaturalOrderRoom room;
            RankColumn(few[task - names], room);
            return;
        }
        // The records in their names' order, file order among equal names,
        // and where a name equals the one before: made once.
        TNaturalOrder order =
            OrderNaturally(records_, [this](std::size_t record) { return NameOf(record); });
        nameOrder_ = std::move(order.Order);
        nameTies_ = std::move(order.Ties);
    });
    // One room for each column's sort in turn.
    TNaturalOrderRoom room;
    for (const std::size_t column : many) {
        stopped();
        RankColumn(column, room);
    }
}

}  // namespace katalog
