// The type list's entries: the names a listing delivers, kept as UTF-8 in
// one block with a sort key each, so that a large catalogue costs little
// memory and sorts fast; Qt text is made only for the rows on show.
#pragma once

#include <QAbstractListModel>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <string_view>

#include "Queries.h"

namespace katalog::window {

// Ascending order with letter case ignored; equal names keep their order.
bool LessIgnoringCase(std::string_view left, std::string_view right);

// Names gathered for the type list in one block of text, each with a key
// that settles most comparisons of the sort.
class TNameBatch {
public:
    // The most text a batch holds: its entries give their place in it in
    // 32 bits. A name beyond it is refused, with std::length_error.
    static constexpr std::size_t DefaultTextLimit = 0xFFFFFFFFu;
    explicit TNameBatch(std::size_t textLimit = DefaultTextLimit) : textLimit_(textLimit) {}

    void Add(std::string_view name);
    // Adds every name of another batch, after those here; all of them, or
    // where that fails, none.
    void Add(const TNameBatch& names);
    // Empties the batch, keeping its memory.
    void Clear();
    // Room for this many names without moving, most of them of ASCII.
    void Reserve(std::size_t names);

private:
    friend class TTypesListModel;
    // The first sixteen bytes folded to lower case, big-endian in two halves.
    static constexpr std::size_t KeyBytes = 16;
    struct TEntry {
        std::uint64_t Key[2];
        std::uint32_t Offset;  // in the text; also the order of arrival
        std::uint16_t Length;
        std::uint8_t KeyLength;  // how many leading bytes of the key are ASCII
    };
    void CheckRoom(std::size_t more) const;

    std::size_t textLimit_;
    TLargeString text_;
    TLargeVector<TEntry> entries_;
};

// A listing's names into one batch, each block's names with their keys made
// on the worker that found them.
class TNameBatchSink : public TNameSink {
public:
    // The batch the next listing's names go to, after those already in it.
    void Into(TNameBatch& names) { into_ = &names; }

    void Begin(std::size_t parts, std::size_t records) override;
    void Add(std::size_t part, std::string_view name) override { parts_[part].Add(name); }
    bool Take(std::size_t part) override;

private:
    TNameBatch* into_ = nullptr;
    TParts<TNameBatch> parts_;  // kept, with their memory, for the next listing
};

class TTypesListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void MakeSorted() { sorted_ = true; }
    void Clear();
    // Inserts every name in one step, each at its sorted place once sorted.
    // Where that fails (the memory runs out), the list stays as it was,
    // and in order.
    void Append(TNameBatch names);
    int Count() const { return static_cast<int>(list_.entries_.size()); }
    std::string_view View(int index) const;
    // An empty batch in the memory the list last let go of, so that a
    // large listing made again touches no new memory.
    TNameBatch NewBatch();

private:
    using TEntry = TNameBatch::TEntry;
    // Most comparisons end at the first differing byte of the keys, where
    // both names are still ASCII; the rest compare the names themselves.
    static bool LessOf(const TNameBatch& names, const TEntry& left, const TEntry& right) {
        const unsigned known = std::min(left.KeyLength, right.KeyLength);
        for (unsigned half = 0; half < 2; ++half) {
            if (const std::uint64_t differ = left.Key[half] ^ right.Key[half]; differ != 0) {
                if (8 * half + static_cast<unsigned>(std::countl_zero(differ)) / 8 < known) {
                    return left.Key[half] < right.Key[half];
                }
                break;
            }
        }
        return LessBeyondKeys(names, left, right);
    }
    [[gnu::noinline]] static bool LessBeyondKeys(const TNameBatch& names, const TEntry& left,
                                                 const TEntry& right);
    static std::string_view ViewOf(const TNameBatch& names, const TEntry& entry) {
        return {names.text_.data() + entry.Offset, entry.Length};
    }
    // Sorts the batch's entries, on all cores where there is memory for it.
    void Sort(TNameBatch& names);

    TNameBatch list_;
    bool sorted_ = false;
    TNameBatch spare_;
    TLargeVector<TEntry> sortSpace_;
};

}  // namespace katalog::window
