#include "TableQuery.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Letters.h"
#include "OpenTable.h"
#include "Record.h"
#include "Scan.h"

namespace katalog {
namespace {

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

bool PassesBounds(const TColumnFilter& filter, std::optional<double> number) {
    if (!filter.From && !filter.To && filter.NotNumbers.empty()) {
        return true;
    }
    if (!number) {
        // No bound holds a text that is no number; such a text is no
        // number it must not be.
        return !filter.From && !filter.To;
    }
    if (filter.From &&
        (filter.FromExcluded ? !(*number > *filter.From) : !(*number >= *filter.From))) {
        return false;
    }
    if (filter.To && (filter.ToExcluded ? !(*number < *filter.To) : !(*number <= *filter.To))) {
        return false;
    }
    return std::find(filter.NotNumbers.begin(), filter.NotNumbers.end(), *number) ==
           filter.NotNumbers.end();
}

// A stored field's bytes: an integer's, or a text's after its length.
std::string_view StoredBytes(const unsigned char* record, const TFieldLayout& place) {
    const auto* bytes = reinterpret_cast<const char*>(record + place.Offset);
    if (place.Kind == TFieldKind::Integer) {
        return {bytes, place.Width};
    }
    return {bytes + 1, TextLength(record, place)};
}

}  // namespace

std::optional<double> DecimalOf(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    // Plain decimals alone: a sign, digits, and a fraction after one point
    // or comma; no exponent, no "inf" or "nan".
    const auto digits = [](std::string_view part) {
        return !part.empty() && part.size() <= 30 &&
               std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    std::string_view number = text;
    if (!number.empty() && (number.front() == '-' || number.front() == '+')) {
        number.remove_prefix(1);
    }
    const std::size_t point = number.find_first_of(".,");
    if (!digits(number.substr(0, point)) ||
        (point != std::string_view::npos && !digits(number.substr(point + 1)))) {
        return std::nullopt;
    }
    char plain[64];
    const std::size_t size = std::min(text.size(), sizeof plain);
    std::replace_copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(size), plain, ',',
                      '.');
    double value = 0;
    const char* start = plain[0] == '+' ? plain + 1 : plain;
    const auto [stop, error] = std::from_chars(start, plain + size, value);
    if (error != std::errc{} || stop != plain + size || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

bool TColumnFilter::Empty() const {
    return !From && !To && NotNumbers.empty() && AnyOf.empty() && NoneOf.empty() &&
           Contains.empty();
}

bool TTableFilter::Empty() const {
    return Criteria == SearchCriteria{} &&
           std::all_of(Columns.begin(), Columns.end(),
                       [](const TColumnFilter& filter) { return filter.Empty(); });
}

bool PassesColumn(const TColumnFilter& filter, std::size_t column, std::string_view value,
                  std::optional<double> number) {
    if (filter.Empty()) {
        return true;
    }
    if (Properties[column].Kind == TPropertyKind::Number && !PassesBounds(filter, number)) {
        return false;
    }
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

void ReadColumn(const unsigned char* record, std::size_t column, std::string_view name,
                std::string& text, std::optional<double>& number) {
    const TProperty& property = Properties[column];
    switch (property.Origin) {
        case TPropertyOrigin::StoredText:
        case TPropertyOrigin::StoredDecimal:
            DecodeText(record, property.Place, text);
            break;
        case TPropertyOrigin::StoredInteger: {
            const std::int32_t integer = DecodeInteger(record, property.Place);
            char digits[16];
            const auto [end, error] = std::to_chars(digits, digits + sizeof digits, integer);
            text.assign(digits, end);
            number = integer;
            return;
        }
        case TPropertyOrigin::FromName:
            text = property.OfName(name);
            break;
        case TPropertyOrigin::Derived: {
            // Only the fields it is made from.
            TPanelType type;
            type.Name = name;
            const TMadeFrom& from = MadeFromColumns[column];
            for (std::size_t source = 0; source < from.Count; ++source) {
                const TProperty& field = Properties[from.Columns[source]];
                if (field.Text != nullptr) {
                    DecodeText(record, field.Place, type.*field.Text);
                } else {
                    type.*field.Integer = DecodeInteger(record, field.Place);
                }
            }
            text.clear();
            property.Derive(type, text);
            break;
        }
    }
    number = property.Kind == TPropertyKind::Number ? DecimalOf(text) : std::nullopt;
}

std::string_view ColumnBytes(const unsigned char* record, std::size_t column, std::string_view name,
                             std::string& scratch) {
    const TProperty& property = Properties[column];
    const auto bytesOf = [record](const TFieldLayout& place) { return StoredBytes(record, place); };
    switch (property.Origin) {
        case TPropertyOrigin::FromName:
            return property.OfName(name);
        case TPropertyOrigin::Derived:
            // Each field's bytes after its length, so that no two differ
            // only in where one ends.
            scratch.clear();
            for (std::size_t source = 0; source < MadeFromColumns[column].Count; ++source) {
                const std::string_view bytes =
                    bytesOf(Properties[MadeFromColumns[column].Columns[source]].Place);
                scratch += static_cast<char>(bytes.size());
                scratch += bytes;
            }
            return scratch;
        default:
            return bytesOf(property.Place);
    }
}

namespace {

// A filtered column's verdicts by the bytes its value is read from, on
// one reader: a value met again passes or fails as it did, with nothing
// decoded, so that a condition costs what a built-in criterion does. Past
// a bound of values, where they are mostly each their own, each is tested
// afresh.
class TVerdicts {
public:
    template <typename TTest>
    bool Of(std::string_view bytes, const TTest& test) {
        if (places_.Count() >= MostValues && !places_.IsLast(bytes)) {
            return test();
        }
        bool added = false;
        const std::uint32_t place = places_.PlaceOf(bytes, added);
        if (added) {
            verdicts_.push_back(test());
        }
        return verdicts_[place];
    }

private:
    static constexpr std::size_t MostValues = 1024;
    TBytesPlaces places_;
    std::vector<bool> verdicts_;  // at each place
};

// The columns of a record a query looks at, read straight from its bytes
// and tested as they are read, the cheapest first: a scan of a million
// records decodes only what its filters need, and mostly stops at the
// first filter a record fails. The name is decoded only where a test needs
// it, or the record passes.
class TColumnReader {
public:
    // A reader's own: the verdicts it has found, and room to read into.
    struct TRoom {
        std::array<TVerdicts, TableColumnCount> Verdicts;
        std::string Text;
        std::string Scratch;
    };

    explicit TColumnReader(const TTableFilter& filter)
        : filter_(filter), all_(filter.Criteria == SearchCriteria{}) {
        std::vector<std::size_t> filtered;
        for (std::size_t column = 1; column < TableColumnCount; ++column) {
            if (!filter.Columns[column].Empty()) {
                filtered.push_back(column);
            }
        }
        // Stored integers first, with nothing to decode; those made from
        // the name last, which needs decoding.
        const auto cost = [](std::size_t column) {
            switch (Properties[column].Origin) {
                case TPropertyOrigin::StoredInteger:
                    return 0;
                case TPropertyOrigin::FromName:
                    return 2;
                default:
                    return 1;
            }
        };
        std::stable_sort(
            filtered.begin(), filtered.end(),
            [&](std::size_t left, std::size_t right) { return cost(left) < cost(right); });
        for (const std::size_t column : filtered) {
            tests_.push_back({column, KindOf(column)});
        }
        nameFiltered_ = !filter.Columns[0].Empty();
    }

    // Whether the record meets the criteria and passes the filters; name
    // then holds its name.
    bool Passes(const unsigned char* record, std::string& name, TRoom& room) const {
        bool named = false;
        if (!all_ || nameFiltered_) {
            DecodeText(record, layout::Name, name);
            named = true;
        }
        if (!all_ && !MeetsCriteria(filter_.Criteria, name, DecodeInteger(record, layout::XPoints),
                                    DecodeInteger(record, layout::YPoints))) {
            return false;
        }
        if (nameFiltered_ && !PassesColumn(filter_.Columns[0], 0, name, std::nullopt)) {
            return false;
        }
        for (const TTest& test : tests_) {
            const std::size_t column = test.Column;
            const TColumnFilter& filter = filter_.Columns[column];
            const TFieldLayout& place = Properties[column].Place;
            if (test.Kind == TTest::TKind::Bounds) {
                if (!PassesBounds(filter, DecodeInteger(record, place))) {
                    return false;
                }
                continue;
            }
            if (!named && test.Kind == TTest::TKind::OfName) {
                DecodeText(record, layout::Name, name);
                named = true;
            }
            const std::string_view bytes = test.Kind == TTest::TKind::StoredText
                                               ? StoredBytes(record, place)
                                               : ColumnBytes(record, column, name, room.Scratch);
            if (!room.Verdicts[column].Of(bytes, [&] {
                    std::optional<double> number;
                    ReadColumn(record, column, name, room.Text, number);
                    return PassesColumn(filter, column, room.Text, number);
                })) {
                return false;
            }
        }
        if (!named) {
            DecodeText(record, layout::Name, name);
        }
        return true;
    }

private:
    // How a filtered column is tested, found once for the scan.
    struct TTest {
        enum class TKind {
            Bounds,      // a stored integer's number, its text not looked into
            StoredText,  // a stored text's bytes
            OfName,      // the name's
            Other,       // bytes put together
        };
        std::size_t Column;
        TKind Kind;
    };
    TTest::TKind KindOf(std::size_t column) const {
        const TColumnFilter& filter = filter_.Columns[column];
        switch (Properties[column].Origin) {
            case TPropertyOrigin::StoredInteger:
                return filter.AnyOf.empty() && filter.NoneOf.empty() && filter.Contains.empty()
                           ? TTest::TKind::Bounds
                           : TTest::TKind::Other;
            case TPropertyOrigin::StoredText:
            case TPropertyOrigin::StoredDecimal:
                return TTest::TKind::StoredText;
            case TPropertyOrigin::FromName:
                return TTest::TKind::OfName;
            default:
                return TTest::TKind::Other;
        }
    }

    const TTableFilter& filter_;
    bool all_;
    bool nameFiltered_ = false;
    std::vector<TTest> tests_;  // the cheapest first
};

}  // namespace

void SearchTable(const TCatalogue& catalogue, const TTableFilter& filter, TNameSink& sink) {
    struct TBlock {
        const TColumnReader& Reader;
        std::unique_ptr<TNameBlock> Names;
        std::string Name;
        std::unique_ptr<TColumnReader::TRoom> Room;
        std::size_t Records = 0;
        void Record(const unsigned char* record) {
            if (Reader.Passes(record, Name, *Room)) {
                Names->Add(Name, Records);
            }
            ++Records;
        }
    };
    const TColumnReader reader(filter);
    ScanCatalogue(
        catalogue,
        [&] {
            return TBlock{reader, sink.NewBlock(), {}, std::make_unique<TColumnReader::TRoom>()};
        },
        [](TBlock& block) { return block.Names->Deliver(std::exchange(block.Records, 0)); },
        [&sink](std::size_t records) { sink.Begin(records); });
}

}  // namespace katalog
