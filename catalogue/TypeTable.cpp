#include "TypeTable.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <utility>

#include "Letters.h"
#include "Record.h"
#include "Scan.h"
#include "Utf8.h"

namespace katalog {
namespace {

// Where each column's number comes from: a stored integer, or the decimal
// its text holds.
using TIntegerField = std::int32_t TPanelType::*;
struct TColumnSource {
    TIntegerField Integer = nullptr;
    bool Decimal = false;
};

// clang-format off
constexpr std::array<TColumnSource, TableColumnCount> Sources{{
    {},                                  // Name
    {},                                  // Environment
    {&TPanelType::Width},
    {&TPanelType::Height},
    {},                                  // Basic Color
    {&TPanelType::NumberOfColors},
    {&TPanelType::XPoints},
    {&TPanelType::YPoints},
    {&TPanelType::TotalNumberPoints},
    {nullptr, true},                     // Points Distance
    {}, {},                              // LED / Point, Luminous LED
    {&TPanelType::FullViewAngle},
    {},                                  // Programing
    {&TPanelType::NumberOfFonts},
    {}, {}, {},                          // Source for Panel, for Adapter, Cover
    {&TPanelType::Weight},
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

bool Contains(const std::vector<std::string>& values, const std::string& value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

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
            if (filter.From && (filter.FromExcluded ? !(*number > *filter.From)
                                                    : !(*number >= *filter.From))) {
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
    const std::string value = FoldedCase(row.Values[column]);
    if (!filter.AnyOf.empty() && !Contains(filter.AnyOf, value)) {
        return false;
    }
    if (Contains(filter.NoneOf, value)) {
        return false;
    }
    return std::all_of(filter.Contains.begin(), filter.Contains.end(), [&](const std::string& part) {
        return value.find(part) != std::string::npos;
    });
}

// A block's records as table rows, for those that meet the criteria: each
// given to Row on the scan's threads.
struct TRowBlock {
    const SearchCriteria& Criteria;
    TPanelType Type;
    TTableRow Row;

    template <typename Use>
    void Look(const unsigned char* record, Use use) {
        DecodeRecord(record, Type);
        if (MeetsCriteria(Criteria, Type)) {
            FillTableRow(Type, Row);
            use(Row);
        }
    }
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
    std::string point(text);
    std::replace(point.begin(), point.end(), ',', '.');
    double value = 0;
    const char* end = point.data() + point.size();
    const auto [stop, error] = std::from_chars(point.data(), end, value);
    if (error != std::errc{} || stop != end) {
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
        // A byte that begins no character compares as the byte.
        const TUtf8Character x = DecodeUtf8(left, i);
        const TUtf8Character y = DecodeUtf8(right, j);
        const char32_t foldedX = x.Length == 0 ? static_cast<unsigned char>(left[i])
                                               : FoldedCharacter(x.CodePoint);
        const char32_t foldedY = y.Length == 0 ? static_cast<unsigned char>(right[j])
                                               : FoldedCharacter(y.CodePoint);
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

bool TTableFilter::Passes(const TTableRow& row) const {
    for (std::size_t column = 0; column < TableColumnCount; ++column) {
        if (!PassesColumn(Columns[column], row, column)) {
            return false;
        }
    }
    return true;
}

bool TTableFilter::PassesAllBut(const TTableRow& row, std::size_t column) const {
    for (std::size_t other = 0; other < TableColumnCount; ++other) {
        if (other != column && !PassesColumn(Columns[other], row, other)) {
            return false;
        }
    }
    return true;
}

TSortKey SortKeyOf(const TTableRow& row, std::size_t column, std::size_t record) {
    if (TableColumns[column].Kind == TColumnKind::Number) {
        return {row.Numbers[column], row.Numbers[column] ? std::string() : row.Values[column],
                record};
    }
    return {std::nullopt, row.Values[column], record};
}

bool SortsBefore(const TTableSort& sort, const TSortKey& left, const TSortKey& right) {
    int order = 0;
    if (left.Number && right.Number) {
        order = *left.Number < *right.Number ? -1 : (*right.Number < *left.Number ? 1 : 0);
    } else if (left.Number || right.Number) {
        return left.Number.has_value();  // a text that is no number goes last either way
    } else {
        order = CompareNaturally(left.Value, right.Value);
    }
    if (order != 0) {
        return sort.Descending ? order > 0 : order < 0;
    }
    return left.Record < right.Record;
}

void SearchTable(const TCatalogue& catalogue, const SearchCriteria& criteria,
                 const TTableFilter& filter, TNameSink& sink) {
    struct TBlock {
        TRowBlock Rows;
        const TTableFilter& Filter;
        std::unique_ptr<TNameBlock> Names;
        void Record(const unsigned char* record) {
            Rows.Look(record, [this](const TTableRow& row) {
                if (Filter.Passes(row)) {
                    Names->Add(row.Values[0]);
                }
            });
        }
    };
    ScanCatalogue(
        catalogue, [&] { return TBlock{{criteria, {}, {}}, filter, sink.NewBlock()}; },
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
        TRowBlock Rows;
        const TTableFilter& Filter;
        std::size_t Column;
        std::vector<TMatch> Matches;
        void Record(const unsigned char* record) {
            Rows.Look(record, [this](const TTableRow& row) {
                if (Filter.Passes(row)) {
                    Matches.push_back({SortKeyOf(row, Column, 0), row.Values[0]});
                }
            });
        }
    };
    std::vector<TMatch> matches;
    ScanCatalogue(
        catalogue, [&] { return TBlock{{criteria, {}, {}}, filter, sort.Column, {}}; },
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
        TRowBlock Rows;
        const TTableFilter& Filter;
        std::size_t Column;
        std::map<std::string, std::size_t> Counts;
        void Record(const unsigned char* record) {
            Rows.Look(record, [this](const TTableRow& row) {
                if (Filter.PassesAllBut(row, Column)) {
                    ++Counts[row.Values[Column]];
                }
            });
        }
    };
    const SearchCriteria any;
    std::map<std::string, std::size_t> counts;
    ScanCatalogue(
        catalogue, [&] { return TBlock{{any, {}, {}}, filter, column, {}}; },
        [&counts](TBlock& block) {
            for (const auto& [value, count] : block.Counts) {
                counts[value] += count;
            }
            block.Counts.clear();
            return true;
        });
    std::vector<TValueCount> values;
    for (auto& [value, count] : counts) {
        values.push_back({value, count});
    }
    // Numbers as numbers, where the column holds them.
    std::stable_sort(values.begin(), values.end(), [column](const TValueCount& left,
                                                            const TValueCount& right) {
        const TSortKey a{TableColumns[column].Kind == TColumnKind::Number ? DecimalOf(left.Value)
                                                                           : std::nullopt,
                         left.Value, 0};
        const TSortKey b{TableColumns[column].Kind == TColumnKind::Number ? DecimalOf(right.Value)
                                                                           : std::nullopt,
                         right.Value, 0};
        return SortsBefore({column, false}, a, b);
    });
    return values;
}

}  // namespace katalog
