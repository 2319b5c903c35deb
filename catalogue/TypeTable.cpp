#include "TypeTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <unordered_map>
#include <utility>

#include "CatalogReader.h"
#include "Letters.h"
#include "ParallelSort.h"
#include "Platform.h"
#include "Record.h"
#include "Scan.h"
#include "TableIndex.h"
#include "Utf8.h"

namespace katalog {
namespace {

// Where each column comes from: the record's field (none for the two the
// name gives), and its number: a stored integer, or the decimal its text
// holds.
using TIntegerField = std::int32_t TPanelType::*;
struct TColumnSource {
    const TFieldLayout* Field = nullptr;
    TIntegerField Integer = nullptr;
    bool Decimal = false;
};

// clang-format off
constexpr std::array<TColumnSource, TableColumnCount> Sources{{
    {&layout::Name},
    {},                                                   // Environment
    {&layout::Width, &TPanelType::Width},
    {&layout::Height, &TPanelType::Height},
    {},                                                   // Basic Color
    {&layout::NumberOfColors, &TPanelType::NumberOfColors},
    {&layout::XPoints, &TPanelType::XPoints},
    {&layout::YPoints, &TPanelType::YPoints},
    {&layout::TotalNumberPoints, &TPanelType::TotalNumberPoints},
    {&layout::PointsDistance, nullptr, true},
    {&layout::LEDPoint},
    {&layout::Luminous},
    {&layout::FullViewAngle, &TPanelType::FullViewAngle},
    {&layout::Programing},
    {&layout::NumberOfFonts, &TPanelType::NumberOfFonts},
    {&layout::SourceForPanel},
    {&layout::SourceForAdapter},
    {&layout::Cover},
    {&layout::Weight, &TPanelType::Weight},
}};
// clang-format on

constexpr TColumnKind KindOf(std::size_t column) {
    if (column == 0) {
        return TColumnKind::Name;
    }
    return Sources[column].Integer != nullptr || Sources[column].Decimal ? TColumnKind::Number
                                                                         : TColumnKind::Text;
}

constexpr std::string_view WithoutColon(std::string_view heading) {
    return heading.substr(0, heading.size() - (heading.ends_with(':') ? 1 : 0));
}

// clang-format off
constexpr std::array<std::string_view, TableColumnCount> Fields{
    "Name", "Environment", "Width", "Height", "BasicColor", "NumberOfColors", "XPoints",
    "YPoints", "TotalNumberPoints", "PointsDistance", "LEDPoint", "Luminous", "FullViewAngle",
    "Programing", "NumberOfFonts", "SourceForPanel", "SourceForAdapter", "Cover", "Weight"};
// clang-format on

std::array<TTableColumn, TableColumnCount> MadeColumns() {
    std::array<TTableColumn, TableColumnCount> columns;
    columns[0] = {"Name", Fields[0], TColumnKind::Name};
    for (std::size_t column = 1; column < TableColumnCount; ++column) {
        columns[column] = {WithoutColon(SheetRows[column - 1].Heading), Fields[column],
                           KindOf(column)};
    }
    return columns;
}

// Whether the text, its letter case folded, is the folded value: without
// making the folded text where the text is ASCII.
bool EqualsFolded(std::string_view text, std::string_view folded) {
    if (text.size() == folded.size() &&
        std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; })) {
        return EqualIgnoringAsciiCase(text, folded);
    }
    return FoldedCase(text) == folded;
}

bool AnyEqualsFolded(const std::vector<std::string>& values, std::string_view text) {
    return std::any_of(values.begin(), values.end(),
                       [text](const std::string& value) { return EqualsFolded(text, value); });
}

}  // namespace

bool PassesColumn(const TColumnFilter& filter, const TTableRow& row, std::size_t column) {
    if (filter.Empty()) {
        return true;
    }
    if (TableColumns[column].Kind == TColumnKind::Number) {
        const std::optional<double> number = row.Numbers[column];
        if (filter.From || filter.To || !filter.NotNumbers.empty()) {
            // No range holds a text that is no number.
            if (!number) {
                return false;
            }
            if (filter.From &&
                (filter.FromExcluded ? !(*number > *filter.From) : !(*number >= *filter.From))) {
                return false;
            }
            if (filter.To &&
                (filter.ToExcluded ? !(*number < *filter.To) : !(*number <= *filter.To))) {
                return false;
            }
            if (std::find(filter.NotNumbers.begin(), filter.NotNumbers.end(), *number) !=
                filter.NotNumbers.end()) {
                return false;
            }
        }
    }
    if (filter.AnyOf.empty() && filter.NoneOf.empty() && filter.Contains.empty()) {
        return true;
    }
    const std::string& value = row.Values[column];
    if (!filter.AnyOf.empty() && !AnyEqualsFolded(filter.AnyOf, value)) {
        return false;
    }
    if (AnyEqualsFolded(filter.NoneOf, value)) {
        return false;
    }
    if (filter.Contains.empty()) {
        return true;
    }
    const std::string folded = FoldedCase(value);
    return std::all_of(
        filter.Contains.begin(), filter.Contains.end(),
        [&](const std::string& part) { return folded.find(part) != std::string::npos; });
}

namespace {

constexpr std::size_t EnvironmentColumn = 1;

// Environment's or Basic Color's value, which the name gives.
std::string_view ValueOfName(std::size_t column, std::string_view name) {
    if (column == EnvironmentColumn) {
        return IsInterior(name) ? "interior" : "exterior";
    }
    return BasicColor(name).value_or(NoneText);
}

// One column of a record into the row, straight from its bytes, the name
// read already: its value and its number; a stored integer's text only
// where asked for.
void ReadColumnOf(const unsigned char* record, std::size_t column, bool text, TTableRow& row) {
    std::string& value = row.Values[column];
    const TColumnSource& source = Sources[column];
    if (source.Field == nullptr) {
        value = ValueOfName(column, row.Values[0]);
    } else if (source.Integer != nullptr) {
        const std::int32_t number = DecodeInteger(record, *source.Field);
        row.Numbers[column] = number;
        if (text) {
            char digits[16];
            const auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
            value.assign(digits, end);
        }
    } else {
        DecodeText(record, *source.Field, value);
        row.Numbers[column] = source.Decimal ? DecimalOf(value) : std::nullopt;
    }
}

}  // namespace

std::string_view ValueBytesOf(const unsigned char* record, std::size_t column,
                              std::string_view name) {
    const TColumnSource& source = Sources[column];
    if (source.Field == nullptr) {
        return ValueOfName(column, name);
    }
    const auto* bytes = reinterpret_cast<const char*>(record + source.Field->Offset);
    if (source.Integer != nullptr) {
        return {bytes, source.Field->Width};
    }
    return {bytes + 1, TextLength(record, *source.Field)};
}

void ReadTableColumn(const unsigned char* record, std::size_t column, TTableRow& row) {
    ReadColumnOf(record, column, true, row);
}

namespace {

// The columns of a record a query looks at, read straight from its bytes
// and tested as they are read, the cheapest first: a scan of a million
// records decodes only what its filters, its order or its counts need, and
// mostly stops at the first filter a record fails.
class TColumnReader {
public:
    // The filters of every column but `unfiltered` (a column whose values
    // are counted); `more` is read too, for an order or for counts.
    TColumnReader(const SearchCriteria& criteria, const TTableFilter& filter,
                  std::optional<std::size_t> more, std::optional<std::size_t> unfiltered = {})
        : criteria_(criteria), filter_(filter), all_(criteria == SearchCriteria{}) {
        for (std::size_t column = 1; column < TableColumnCount; ++column) {
            const TColumnFilter& given = filter.Columns[column];
            const bool filtered = !given.Empty() && column != unfiltered;
            if (!filtered && column != more) {
                continue;
            }
            // Number columns need their text only to look into it or to
            // count its values; Points Distance always, its number is in it.
            const bool text = TableColumns[column].Kind != TColumnKind::Number ||
                              Sources[column].Decimal || !given.AnyOf.empty() ||
                              !given.NoneOf.empty() || !given.Contains.empty() || column == more;
            (filtered ? filtered_ : more_).push_back({column, text});
        }
        // Stored integers first: nothing to decode.
        std::stable_sort(
            filtered_.begin(), filtered_.end(),
            [](const auto& left, const auto& right) { return !left.Text && right.Text; });
        nameFiltered_ = !filter.Columns[0].Empty() && unfiltered != 0;
    }

    // Whether the record meets the criteria and passes the filters; the row
    // then holds its name, its filtered columns and the one more.
    bool Read(const unsigned char* record, TTableRow& row) const {
        std::string& name = row.Values[0];
        DecodeText(record, layout::Name, name);
        if (!all_ && !MeetsCriteria(criteria_, name, DecodeInteger(record, layout::XPoints),
                                    DecodeInteger(record, layout::YPoints))) {
            return false;
        }
        if (nameFiltered_ && !PassesColumn(filter_.Columns[0], row, 0)) {
            return false;
        }
        for (const TRead& read : filtered_) {
            ReadColumn(record, read, row);
            if (!PassesColumn(filter_.Columns[read.Column], row, read.Column)) {
                return false;
            }
        }
        for (const TRead& read : more_) {
            ReadColumn(record, read, row);
        }
        return true;
    }

private:
    struct TRead {
        std::size_t Column;
        bool Text;  // its value's text, beside its number
    };

    static void ReadColumn(const unsigned char* record, const TRead& read, TTableRow& row) {
        ReadColumnOf(record, read.Column, read.Text, row);
    }

    const SearchCriteria& criteria_;
    const TTableFilter& filter_;
    bool all_;
    bool nameFiltered_ = false;
    std::vector<TRead> filtered_;
    std::vector<TRead> more_;
};

}  // namespace

const std::array<TTableColumn, TableColumnCount> TableColumns = MadeColumns();

std::optional<std::size_t> ColumnOfField(std::string_view field) {
    for (std::size_t column = 0; column < TableColumnCount; ++column) {
        if (EqualIgnoringAsciiCase(field, TableColumns[column].Field)) {
            return column;
        }
    }
    return std::nullopt;
}

std::string FieldNamesText() {
    std::string text;
    for (const TTableColumn& column : TableColumns) {
        text += text.empty() ? "" : ", ";
        text += column.Field;
    }
    return text;
}

std::optional<double> DecimalOf(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    if (text.empty() || text.size() > 64) {
        return std::nullopt;
    }
    char point[64];
    std::replace_copy(text.begin(), text.end(), point, ',', '.');
    double value = 0;
    const char* end = point + text.size();
    const auto [stop, error] = std::from_chars(point, end, value);
    // "inf" and "nan" read as numbers, but no panel is so far apart.
    if (error != std::errc{} || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::string TTableRow::Cell(std::size_t column) const {
    return column == 0 ? Values[0] : Values[column] + std::string(SheetRows[column - 1].Unit);
}

void FillTableRow(const TPanelType& type, TTableRow& row) {
    row.Values[0] = type.Name;
    row.Numbers[0].reset();
    for (std::size_t column = 1; column < TableColumnCount; ++column) {
        std::string& value = row.Values[column];
        value.clear();
        SheetRows[column - 1].AppendText(type, value);
        const TColumnSource& source = Sources[column];
        if (source.Integer != nullptr) {
            row.Numbers[column] = type.*source.Integer;
        } else if (source.Decimal) {
            row.Numbers[column] = DecimalOf(value);
        } else {
            row.Numbers[column].reset();
        }
    }
}

std::string FoldedCase(std::string_view text) {
    std::string folded;
    folded.reserve(text.size());
    std::size_t index = 0;
    while (index < text.size()) {
        const auto byte = static_cast<unsigned char>(text[index]);
        if (byte < 0x80) {  // most of every catalogue
            folded += static_cast<char>(AsciiLower(byte));
            ++index;
            continue;
        }
        const TUtf8Character character = DecodeUtf8(text, index);
        if (character.Length == 0) {
            folded += text[index++];  // a byte that begins no character, as it is
            continue;
        }
        AppendUtf8(folded, FoldedCharacter(character.CodePoint));
        index += character.Length;
    }
    return folded;
}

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

bool TColumnFilter::Empty() const {
    return !From && !To && NotNumbers.empty() && AnyOf.empty() && NoneOf.empty() &&
           Contains.empty();
}

bool TTableFilter::Empty() const {
    return std::all_of(Columns.begin(), Columns.end(),
                       [](const TColumnFilter& filter) { return filter.Empty(); });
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

TSortKey KeyOf(std::optional<double> number, std::string natural, std::size_t record) {
    TSortKey key{number, std::move(natural), record};
    for (std::size_t half = 0; half < 2; ++half) {
        for (std::size_t byte = 0; byte < 8; ++byte) {
            const std::size_t at = 8 * half + byte;
            key.Prefix[half] =
                (key.Prefix[half] << 8) |
                (at < key.Natural.size() ? static_cast<unsigned char>(key.Natural[at]) : 0);
        }
    }
    return key;
}

}  // namespace

TSortKey SortKeyOf(const TTableRow& row, std::size_t column) {
    const std::optional<double> number =
        TableColumns[column].Kind == TColumnKind::Number ? row.Numbers[column] : std::nullopt;
    return KeyOf(number, number ? std::string() : NaturalKey(row.Values[column]), 0);
}

bool SortsBefore(const TTableSort& sort, const TSortKey& left, const TSortKey& right) {
    int order = 0;
    if (left.Number && right.Number) {
        order = *left.Number < *right.Number ? -1 : (*right.Number < *left.Number ? 1 : 0);
    } else if (left.Number || right.Number) {
        return left.Number.has_value();  // a text that is no number goes last either way
    } else {
        // Equal prefixes may still differ beyond them, or in their length.
        if (left.Prefix[0] != right.Prefix[0]) {
            order = left.Prefix[0] < right.Prefix[0] ? -1 : 1;
        } else if (left.Prefix[1] != right.Prefix[1]) {
            order = left.Prefix[1] < right.Prefix[1] ? -1 : 1;
        } else {
            order = left.Natural.compare(right.Natural);
        }
    }
    if (order != 0) {
        return sort.Descending ? order > 0 : order < 0;
    }
    return left.Record < right.Record;
}

void SearchTable(const TCatalogue& catalogue, const SearchCriteria& criteria,
                 const TTableFilter& filter, TNameSink& sink) {
    struct TBlock {
        const TColumnReader& Reader;
        std::unique_ptr<TNameBlock> Names;
        TTableRow Row;
        void Record(const unsigned char* record) {
            if (Reader.Read(record, Row)) {
                Names->Add(Row.Values[0]);
            }
        }
    };
    const TColumnReader reader(criteria, filter, std::nullopt);
    ScanCatalogue(
        catalogue,
        [&] {
            return TBlock{reader, sink.NewBlock(), {}};
        },
        [](TBlock& block) { return block.Names->Deliver(); },
        [&sink](std::size_t records) { sink.Begin(records); });
}

std::vector<std::string> SortedTableNames(const TCatalogue& catalogue,
                                          const SearchCriteria& criteria,
                                          const TTableFilter& filter, const TTableSort& sort) {
    struct TMatch {
        TSortKey Key;
        std::string Name;
    };
    struct TBlock {
        const TColumnReader& Reader;
        std::size_t Column;
        std::vector<TMatch> Matches;
        TTableRow Row;
        void Record(const unsigned char* record) {
            if (Reader.Read(record, Row)) {
                Matches.push_back({SortKeyOf(Row, Column), Row.Values[0]});
            }
        }
    };
    const TColumnReader reader(criteria, filter, sort.Column);
    std::vector<TMatch> matches;
    ScanCatalogue(
        catalogue,
        [&] {
            return TBlock{reader, sort.Column, {}, {}};
        },
        [&matches](TBlock& block) {
            // Numbered here, where the blocks come in file order.
            for (TMatch& match : block.Matches) {
                match.Key.Record = matches.size();
                matches.push_back(std::move(match));
            }
            block.Matches.clear();
            return true;
        });
    std::sort(matches.begin(), matches.end(), [&sort](const TMatch& left, const TMatch& right) {
        return SortsBefore(sort, left.Key, right.Key);
    });
    std::vector<std::string> names;
    names.reserve(matches.size());
    for (TMatch& match : matches) {
        names.push_back(std::move(match.Name));
    }
    return names;
}

std::vector<TValueCount> CountValues(const TCatalogue& catalogue, const TTableFilter& filter,
                                     std::size_t column) {
    struct TBlock {
        const TColumnReader& Reader;
        std::size_t Column;
        std::map<std::string, std::size_t> Counts;
        TTableRow Row;
        void Record(const unsigned char* record) {
            if (Reader.Read(record, Row)) {
                ++Counts[Row.Values[Column]];
            }
        }
    };
    const SearchCriteria any;
    const TColumnReader reader(any, filter, column, column);
    std::map<std::string, std::size_t> counts;
    ScanCatalogue(
        catalogue,
        [&] {
            return TBlock{reader, column, {}, {}};
        },
        [&counts](TBlock& block) {
            for (const auto& [value, count] : block.Counts) {
                counts[value] += count;
            }
            block.Counts.clear();
            return true;
        });
    const bool numbers = TableColumns[column].Kind == TColumnKind::Number;
    std::vector<std::pair<TSortKey, TValueCount>> keyed;
    for (auto& [value, count] : counts) {
        // Numbers as numbers; equal numbers ("7,62", "7.62") as the map has them.
        const std::optional<double> number = numbers ? DecimalOf(value) : std::nullopt;
        keyed.push_back(
            {{number, number ? std::string() : NaturalKey(value), keyed.size()}, {value, count}});
    }
    std::sort(keyed.begin(), keyed.end(), [column](const auto& left, const auto& right) {
        return SortsBefore({column, false}, left.first, right.first);
    });
    std::vector<TValueCount> values;
    for (auto& [key, value] : keyed) {
        values.push_back(std::move(value));
    }
    return values;
}

TTableListing ListTable(const TCatalogue& catalogue, const TTableFilter& filter,
                        const std::optional<TTableSort>& sort) {
    return TTableIndex(catalogue).List(filter, sort);
}

std::vector<std::optional<TPanelType>> ReadTypesAt(const TCatalogue& catalogue,
                                                   const std::vector<std::uint32_t>& records) {
    CatalogReader reader(RecordSize);
    reader.Open(catalogue);
    std::vector<std::optional<TPanelType>> types(records.size());
    TRecordBytes bytes;
    for (std::size_t index = 0; index < records.size(); ++index) {
        const unsigned long long offset =
            static_cast<unsigned long long>(records[index]) * RecordSize;
        std::size_t size = 0;
        while (size < bytes.size()) {
            std::string reason;
            const long long read = platform::ReadAt(
                reader.File(), offset + size, bytes.data() + size, bytes.size() - size, reason);
            if (read < 0) {
                throw TCatalogueError(catalogue.FileName, reason);
            }
            if (read == 0) {
                break;
            }
            size += static_cast<std::size_t>(read);
        }
        if (size == bytes.size()) {
            DecodeRecord(bytes.data(), types[index].emplace());
        }
    }
    reader.Close();
    return types;
}

}  // namespace katalog
