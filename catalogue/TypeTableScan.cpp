// The table in memory as one scan makes it: each block's rows and values
// on the thread that looks at it (TypeTableBlock.h), joined as the blocks
// are taken; then ranked (TypeTableRanking.cpp).
#include <algorithm>
#include <array>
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
#include "TypeTableBlock.h"

namespace katalog {

using detail::TBlockRows;
using detail::TBlockValues;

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
        static_assert(TTypeTable::ScanBlockRecords < 0xFFFF);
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
            global.push_back(PlaceOfValue(
                Places[column], column, hashes[index], text, [&] { return add(text); }, added));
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
    // found them mostly alike, or the values in the sample (detail::InSample, told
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
            PlaceOfValue(
                sample.Places, column, HashOfBytes(text), text, [&] { return first + index; },
                added);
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
            PlaceOfValue(
                Places[column], column, HashOfBytes(text), text, [&] { return place; }, added);
        }
    }

    // The place, among the column's values taken so far, of the one of this
    // text that places finds; else make()'s, which places then holds.
    template <typename Make>
    std::uint32_t PlaceOfValue(TOpenTable& places, std::size_t column, std::uint64_t hash,
                               std::string_view text, const Make& make, bool& added) const {
        return places.FindOrAdd(
            hash, [&](std::uint32_t place) { return Table.ValueText(column, place) == text; }, make,
            added);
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
            },
            ScanBlockRecords * RecordSize);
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

}  // namespace katalog
