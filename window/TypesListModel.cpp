#include "TypesListModel.h"

#include <QString>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace katalog::window {

bool LessIgnoringCase(std::string_view left, std::string_view right) {
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t index = 0; index < common; ++index) {
        const auto a = static_cast<unsigned char>(left[index]);
        const auto b = static_cast<unsigned char>(right[index]);
        if ((a | b) & 0x80) {
            // Beyond ASCII, Qt's case folding decides.
            return QString::compare(QString::fromUtf8(left.data(), left.size()),
                                    QString::fromUtf8(right.data(), right.size()),
                                    Qt::CaseInsensitive) < 0;
        }
        if (AsciiLower(a) != AsciiLower(b)) {
            return AsciiLower(a) < AsciiLower(b);
        }
    }
    return left.size() < right.size();
}

void TNameBatch::Reserve(std::size_t names) {
    entries_.reserve(names);
    // Sixteen bytes a name on average; more makes the text grow once or twice.
    text_.reserve(names * 16);
}

namespace {

std::uint64_t BigEndian(const unsigned char* bytes) {
    std::uint64_t value = 0;
    for (int index = 0; index < 8; ++index) {
        value = (value << 8) | bytes[index];
    }
    return value;
}

}  // namespace

void TNameBatch::CheckRoom(std::size_t more) const {
    if (text_.size() + more > textLimit_) {
        throw std::length_error("the names of the catalogue take more than " +
                                std::to_string(textLimit_ >> 20) +
                                " MiB, more than the list holds");
    }
}

void TNameBatch::Add(std::string_view name) {
    name = name.substr(0, 0xFFFF);
    CheckRoom(name.size());
    // The key holds the first bytes folded as LessIgnoringCase folds them,
    // up to the first byte beyond ASCII, where Qt decides instead; a short
    // name of ASCII alone is padded with zeros, which order as its end does.
    unsigned char padded[KeyBytes] = {};
    std::memcpy(padded, name.data(), std::min(name.size(), KeyBytes));
    TEntry entry{{BigEndian(padded), BigEndian(padded + 8)},
                 static_cast<std::uint32_t>(text_.size()),
                 static_cast<std::uint16_t>(std::min<std::size_t>(name.size(), 0xFFFF)),
                 KeyBytes};
    constexpr std::uint64_t HighBits = 0x8080808080808080u;
    for (std::size_t half = 0; half < 2; ++half) {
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
    entry.Key[0] = AsciiLowerEight(entry.Key[0]);
    entry.Key[1] = AsciiLowerEight(entry.Key[1]);
    text_.append(name);
    try {
        entries_.push_back(entry);
    } catch (...) {
        text_.resize(entry.Offset);
        throw;
    }
}

void TNameBatch::Add(const TNameBatch& names) {
    CheckRoom(names.text_.size());
    // Room first, so that nothing after it fails.
    entries_.reserve(entries_.size() + names.entries_.size());
    text_.reserve(text_.size() + names.text_.size());
    const auto shift = static_cast<std::uint32_t>(text_.size());
    text_ += names.text_;
    for (TEntry entry : names.entries_) {
        entry.Offset += shift;
        entries_.push_back(entry);
    }
}

void TNameBatch::Clear() {
    text_.clear();
    entries_.clear();
}

void TNameBatchSink::Begin(std::size_t parts, std::size_t records) {
    parts_.Keep(parts);
    for (std::size_t part = 0; part < parts; ++part) {
        parts_[part].Clear();
    }
    // Room for every record of the catalogue as it is now.
    into_->Reserve(records);
}

bool TNameBatchSink::Take(std::size_t part) {
    into_->Add(parts_[part]);
    parts_[part].Clear();
    return true;
}

int TTypesListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count();
}

QVariant TTypesListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Count()) {
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        const std::string_view text =
            ViewOf(list_, list_.entries_[static_cast<std::size_t>(index.row())]);
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    return {};
}

void TTypesListModel::Clear() {
    beginResetModel();
    // The memory is kept for the next listing, which most actions make at once.
    std::swap(list_, spare_);
    spare_.Clear();
    list_.Clear();
    endResetModel();
}

TNameBatch TTypesListModel::NewBatch() { return std::exchange(spare_, TNameBatch()); }

bool TTypesListModel::LessBeyondKeys(const TNameBatch& names, const TEntry& left,
                                     const TEntry& right) {
    const std::string_view a = ViewOf(names, left);
    const std::string_view b = ViewOf(names, right);
    if (LessIgnoringCase(a, b)) {
        return true;
    }
    if (LessIgnoringCase(b, a)) {
        return false;
    }
    return left.Offset < right.Offset;  // equal names keep their order
}

void TTypesListModel::Sort(TNameBatch& names) {
    const auto less = [&names](const TEntry& left, const TEntry& right) {
        return LessOf(names, left, right);
    };
    try {
        ParallelSort(names.entries_, less, sortSpace_);
    } catch (const std::bad_alloc&) {
        // Without the memory the merges need: in place, on this core.
        sortSpace_ = {};
        std::sort(names.entries_.begin(), names.entries_.end(), less);
    }
}

void TTypesListModel::Append(TNameBatch names) {
    if (names.entries_.empty()) {
        return;
    }
    if (names.entries_.size() == 1 && sorted_) {
        // One name: a row inserted at its place.
        TEntry entry = names.entries_[0];
        list_.CheckRoom(names.text_.size());
        list_.entries_.reserve(list_.entries_.size() + 1);
        entry.Offset = static_cast<std::uint32_t>(list_.text_.size());
        list_.text_ += names.text_;
        const auto place = std::upper_bound(
            list_.entries_.begin(), list_.entries_.end(), entry,
            [this](const TEntry& left, const TEntry& right) { return LessOf(list_, left, right); });
        const int row = static_cast<int>(place - list_.entries_.begin());
        beginInsertRows(QModelIndex(), row, row);
        list_.entries_.insert(place, entry);
        endInsertRows();
        return;
    }
    // Everything that can fail before the model changes: the new names
    // sorted among themselves, and room for them in the list.
    if (sorted_) {
        Sort(names);
    }
    const auto middle = static_cast<std::ptrdiff_t>(list_.entries_.size());
    if (middle > 0) {
        list_.CheckRoom(names.text_.size());
        list_.entries_.reserve(list_.entries_.size() + names.entries_.size());
        list_.text_.reserve(list_.text_.size() + names.text_.size());
    }
    beginResetModel();
    struct TResetEnd {
        TTypesListModel& Model;
        ~TResetEnd() { Model.endResetModel(); }
    } resetEnd{*this};
    if (middle == 0) {
        std::swap(list_, names);  // no second copy of a large listing
        return;
    }
    list_.Add(names);  // in the room made for it
    if (sorted_) {
        // Merges without extra memory where none is to be had.
        std::inplace_merge(
            list_.entries_.begin(), list_.entries_.begin() + middle, list_.entries_.end(),
            [this](const TEntry& left, const TEntry& right) { return LessOf(list_, left, right); });
    }
}

std::string_view TTypesListModel::View(int index) const {
    if (index < 0 || index >= Count()) {
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    }
    return ViewOf(list_, list_.entries_[static_cast<std::size_t>(index)]);
}

}  // namespace katalog::window
