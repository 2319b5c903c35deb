// The table in memory: how it holds each record's places, and what it
// answers of a record.
#include "TypeTable.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Parallel.h"

namespace katalog {

// The count is kept as records, not words, so that a later widening can reserve for the same
// number of records at its new width.
void TTypeTable::TPlaces::Reserve(std::size_t records) {
    reserved_ = records;
    ReserveWords(records);
}

void TTypeTable::TPlaces::ReserveWords(std::size_t records) {
    // Rounded up to whole words: 17 records at 4 bits are 68 bits, so 2 words.
    words_.reserve(((records << shift_) + 63) / 64);
}

// Builds a second set of places at the new width and moves it over this one. The width doubles
// until most fits: for 20, the widths 1, 2 and 4 hold up to 1, 3 and 15, so 8 bits are taken. It
// stops at 32 bits, which hold any most.
void TTypeTable::TPlaces::WidenTo(std::uint32_t most) {
    unsigned shift = shift_;
    while (shift < 5 && most > ((std::uint64_t{1} << (1u << shift)) - 1)) {
        ++shift;
    }
    TPlaces wider;
    wider.shift_ = shift;
    // The one must be 64 bits wide, as at shift 5 it moves up by 32.
    wider.mask_ = (std::uint64_t{1} << (1u << shift)) - 1;
    wider.reserved_ = reserved_;
    wider.ReserveWords(std::max(reserved_, count_));
    wider.words_.resize(((count_ << shift) + 63) / 64, 0);
    for (std::size_t record = 0; record < count_; ++record) {
        const std::size_t bit = record << shift;
        // Reading through operator[] still uses the old shift and mask, so this object must stay
        // as it is until the move. The new words start as 0 because places are ORed in.
        wider.words_[bit >> 6] |= static_cast<std::uint64_t>((*this)[record]) << (bit & 63);
    }
    wider.count_ = count_;
    *this = std::move(wider);
}

// Each of local's values is an index into global and must be below its size. The width follows the
// largest value in global, whether or not local uses it.
void TTypeTable::TPlaces::AppendMapped(const std::vector<std::uint16_t>& local,
                                       const std::vector<std::uint32_t>& global) {
    // Wider where a place no longer fits: the places so far copied once.
    const std::uint32_t most = global.empty() ? 0 : *std::max_element(global.begin(), global.end());
    if (most > mask_) {
        WidenTo(most);
    }
    // Taken after any widening, which changes the shift, and before the count grows: this is where
    // the first new place goes.
    const std::size_t bit = count_ << shift_;
    count_ += local.size();
    if (count_ > reserved_) {
        // At least doubled, so that many small appends don't each reallocate.
        reserved_ = std::max(count_, 2 * reserved_);
        ReserveWords(reserved_);
    }
    words_.resize(((count_ << shift_) + 63) / 64, 0);
    if (most == 0) {
        return;  // every place 0, as the words hold already
    }
    // A word at a time: filled in a register, then stored.
    const unsigned width = 1u << shift_;
    // Fetched only after the resize, which may move the words.
    std::uint64_t* word = words_.data() + (bit >> 6);
    unsigned at = bit & 63;
    // A word partly filled by earlier places is continued: with 17 places of 4 bits held, writing
    // starts in word 1 at bit 4. At bit 0 nothing is read, as the word may lie past the end.
    std::uint64_t filling = at != 0 ? *word : 0;
    for (const std::uint16_t id : local) {
        filling |= static_cast<std::uint64_t>(global[id]) << at;
        at += width;
        // Hit exactly, since each width divides 64.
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

// The width stays, so each new place must fit the present mask or it would spill into its
// neighbour. to needs an entry for every place held, and to[0] must be 0, since a later append ORs
// into the unused bits.
void TTypeTable::TPlaces::Remap(const std::vector<std::uint32_t>& to) {
    // A word at a time, each of its places in turn; the bits after the
    // last place are 0, which stays 0.
    const unsigned width = 1u << shift_;
    // Ranges are of words, not records, so two ranges never write to one word.
    ParallelForRanges(words_.size(), 4096, [&](std::size_t first, std::size_t last) {
        for (std::size_t index = first; index < last; ++index) {
            const std::uint64_t word = words_[index];
            std::uint64_t remapped = 0;
            for (unsigned at = 0; at < 64; at += width) {
                remapped |= static_cast<std::uint64_t>(to[(word >> at) & mask_]) << at;
            }
            words_[index] = remapped;
        }
    });
}

TTypeTable::TParts TTypeTable::TParts::All() {
    TParts parts;
    parts.Columns.set();
    parts.NameOrder = true;
    return parts;
}

TTypeTable::TParts TTypeTable::TParts::Stored() {
    TParts parts;
    for (std::size_t column = 0; column < TableColumnCount; ++column) {
        parts.Columns.set(column, Properties[column].Stored());
    }
    return parts;
}

TTypeTable::TParts TTypeTable::TParts::Of(std::initializer_list<std::size_t> columns,
                                          bool nameOrder) {
    TParts parts;
    for (const std::size_t column : columns) {
        parts.Columns.set(column);
    }
    parts.NameOrder = nameOrder;
    // The order is of the names, so asking for it brings in column 0 too.
    if (nameOrder) {
        parts.Columns.set(0);
    }
    return parts;
}

// Any difference from the state kept counts, not only a newer one.
bool TTypeTable::Stale() const { return StateOf(catalogue_) != state_; }

// Texts lie end to end, and Starts has one entry more than there are values, to end the last. With
// starts 0, 3, 3, 8, place 1 is empty and place 2 has 5 bytes. The view points into the table's
// own text.
std::string_view TTypeTable::ValueText(std::size_t column, std::uint32_t place) const {
    const TColumnValues& values = columns_[column];
    return std::string_view(values.Texts)
        .substr(values.Starts[place], values.Starts[place + 1] - values.Starts[place]);
}

std::optional<double> TTypeTable::ValueNumber(std::size_t column, std::uint32_t place) const {
    const TColumnValues& values = columns_[column];
    // A column without numbers keeps an empty vector, which must not be indexed.
    return values.Numbers.empty() ? std::nullopt : values.Numbers[place];
}

std::string_view TTypeTable::Value(std::size_t record, std::size_t column) const {
    // Names are held apart from the other columns' values, so column 0 has no place to look up.
    return column == 0 ? NameOf(record) : ValueText(column, PlaceOf(record, column));
}

std::optional<double> TTypeTable::Number(std::size_t record, std::size_t column) const {
    return column == 0 ? std::nullopt : ValueNumber(column, PlaceOf(record, column));
}

std::string TTypeTable::Cell(std::size_t record, std::size_t column) const {
    std::string cell(Value(record, column));
    // A table-only property the record gives nothing for shows nothing, not
    // its unit alone; the sheet's rows keep their unit as the sheet shows it.
    if (!cell.empty() || Properties[column].OnSheet) {
        cell += Properties[column].Unit;
    }
    return cell;
}

TPanelType TTypeTable::Type(std::size_t record) const {
    TPanelType type;
    type.Name = NameOf(record);
    for (std::size_t column = 1; column < TableColumnCount; ++column) {
        const TProperty& property = Properties[column];
        if (property.Text != nullptr) {
            type.*property.Text = Value(record, column);
        } else if (property.Integer != nullptr) {
            // The number is dereferenced unchecked, so an integer column must have one for each
            // record. A double holds every 32-bit integer exactly.
            type.*property.Integer = static_cast<std::int32_t>(*Number(record, column));
        }
    }
    return type;
}

// Walks the values in the column's order, while counts are indexed by place: order 2, 0, 1 with
// counts 4, 0, 7 gives value 2 with 7, then value 0 with 4. Values with no count are left out.
std::vector<TValueCount> TTypeTable::CountedValues(const TTableListing& listing,
                                                   std::size_t column) const {
    std::vector<TValueCount> counted;
    const std::vector<std::uint32_t>& counts = listing.Counts[column];
    for (const std::uint32_t place : ValuesInOrder(column)) {
        if (place < counts.size() && counts[place] > 0) {
            counted.push_back({std::string(ValueText(column, place)), counts[place]});
        }
    }
    return counted;
}

std::size_t TTypeTable::Bytes() const {
    // Capacities rather than sizes, so room reserved but unused is counted; the name ties take a
    // bit each.
    std::size_t bytes = names_.capacity() + nameBlockStarts_.capacity() * 4 +
                        nameOffsets_.capacity() * 2 + nameOrder_.capacity() * 4 +
                        nameTies_.capacity() / 8;
    for (const TColumnValues& column : columns_) {
        bytes += column.Ids.Bytes() + column.Texts.capacity() + column.Starts.capacity() * 4 +
                 column.Ranks.capacity() * 4 + column.InOrder.capacity() * 4 +
                 column.Numbers.capacity() * sizeof(std::optional<double>);
    }
    return bytes;
}

}  // namespace katalog
