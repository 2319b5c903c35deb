#include "PageData.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Bytes.h"
#include "Choices.h"
#include "Letters.h"
#include "NameBatch.h"
#include "PageFonts.h"
#include "Parallel.h"
#include "PropertySheet.h"
#include "Queries.h"
#include "RecordFormats.h"
#include "Texts.h"
#include "TypeTable.h"

namespace ktl {
namespace {

// A JSON string that may stand inside the page's script element: no
// "</script>", "<!--" or line separator can end or change it there.
void AppendScriptString(std::string& out, std::string_view text) {
    const std::size_t start = out.size();
    AppendJsonString(out, text);
    const std::string_view json = std::string_view(out).substr(start);
    if (!bytes::HoldsAnyOf(json, "<>&\xE2")) {
        return;  // as most are
    }
    const std::string plain(json);
    out.resize(start);
    for (std::size_t index = 0; index < plain.size(); ++index) {
        const char c = plain[index];
        if (c == '<') {
            out += "\\u003c";
        } else if (c == '>') {
            out += "\\u003e";
        } else if (c == '&') {
            out += "\\u0026";
        } else if (plain.compare(index, 3, "\xE2\x80\xA8") == 0) {
            out += "\\u2028";
            index += 2;
        } else if (plain.compare(index, 3, "\xE2\x80\xA9") == 0) {
            out += "\\u2029";
            index += 2;
        } else {
            out += c;
        }
    }
}

template <typename Items, typename Text>
void AppendArray(std::string& out, const Items& items, Text text) {
    out += '[';
    bool first = true;
    for (const auto& item : items) {
        if (!first) {
            out += ',';
        }
        first = false;
        text(out, item);
    }
    out += ']';
}

void AppendNumber(std::string& out, double value) {
    char digits[32];
    const auto [end, result] = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, end);
}

// Where a value of a choice list stands in it, or -1.
template <typename Choices>
int ChoiceIndex(const Choices& choices, std::optional<double> value) {
    for (std::size_t index = 0; value && index < choices.size(); ++index) {
        if (choices[index] == *value) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

// Writes arrays of items, each item made by append(text, index) and the
// items separated by commas: made on all cores a round of runs at a time,
// each run into a text of its own, and written in order.
class TItemWriter {
public:
    explicit TItemWriter(TOutput& output) : output_(output) {}

    template <typename Append>
    void Write(std::size_t count, const Append& append) {
        for (std::size_t first = 0; first < count; first += RunsInRound * Run) {
            const std::size_t runs = std::min(RunsInRound, (count - first + Run - 1) / Run);
            katalog::ParallelFor(runs, [&](std::size_t run) {
                // The run's text kept with its memory from one round to the
                // next, and filled apart from the others'.
                std::string text = std::move(texts_[run]);
                text.clear();
                const std::size_t begin = first + run * Run;
                const std::size_t end = std::min(count, begin + Run);
                for (std::size_t index = begin; index < end; ++index) {
                    if (index > 0) {
                        text += ',';
                    }
                    append(text, index);
                }
                texts_[run] = std::move(text);
            });
            for (std::size_t run = 0; run < runs; ++run) {
                output_.Write(texts_[run]);
            }
        }
    }

    // "key":[...], the items as Write makes them.
    template <typename Append>
    void WriteArray(std::string_view key, std::size_t count, const Append& append) {
        output_.Write("\"" + std::string(key) + "\":[");
        Write(count, append);
        output_.Write("]");
    }

private:
    static constexpr std::size_t Run = 65536;
    static constexpr std::size_t RunsInRound = 8;  // the texts of a round, held at once
    TOutput& output_;
    std::array<std::string, RunsInRound> texts_;
};

// The record of each entry once the names are sorted, from where each
// name began before: the names were added a record at a time, so every
// name but the empty ones begins at a place of its own, later for each
// later record; the empty ones keep their order among themselves.
class TEntryRecords {
public:
    // Before the names are sorted.
    explicit TEntryRecords(const katalog::TNameBatch& names)
        : begins_(names.TextSize() / 64 + 1, 0), before_(begins_.size()) {
        for (std::size_t record = 0; record < names.Count(); ++record) {
            if (names.View(record).empty()) {
                emptyRecords_.push_back(static_cast<std::uint32_t>(record));
                continue;
            }
            const std::size_t offset = names.TextOffset(record);
            begins_[offset / 64] |= std::uint64_t{1} << (offset % 64);
            otherRecords_.push_back(static_cast<std::uint32_t>(record));
        }
        std::uint32_t counted = 0;
        for (std::size_t word = 0; word < begins_.size(); ++word) {
            before_[word] = counted;
            counted += static_cast<std::uint32_t>(std::popcount(begins_[word]));
        }
    }

    // After: the record of each entry.
    std::vector<std::uint32_t> RecordsOf(const katalog::TNameBatch& sorted) const {
        std::vector<std::uint32_t> records(sorted.Count());
        std::size_t empty = 0;
        for (std::size_t entry = 0; entry < sorted.Count(); ++entry) {
            if (sorted.View(entry).empty()) {
                records[entry] = emptyRecords_[empty++];
                continue;
            }
            // The name's rank among the names that begin somewhere.
            const std::size_t offset = sorted.TextOffset(entry);
            const std::uint64_t lower = (std::uint64_t{1} << (offset % 64)) - 1;
            records[entry] =
                otherRecords_[before_[offset / 64] + static_cast<std::uint32_t>(std::popcount(
                                                         begins_[offset / 64] & lower))];
        }
        return records;
    }

private:
    std::vector<std::uint64_t> begins_;  // a bit for each byte where a name begins
    std::vector<std::uint32_t> before_;  // the names that begin before each word of bits
    std::vector<std::uint32_t> emptyRecords_;
    std::vector<std::uint32_t> otherRecords_;
};

// The list's entries as the window sorts them, each with the first record
// of its name in file order, which its sheet is: names that are equal,
// letter case aside, stand together, in file order, and each group is done
// by the worker whose run of entries it starts in.
struct TEntries {
    katalog::TNameBatch Names;
    std::vector<std::uint32_t> Records;  // of each entry
    std::vector<std::uint32_t> Sheets;   // of each entry: its name's first record

    explicit TEntries(const katalog::TTypeTable& table) {
        Names.Reserve(table.Records());
        for (std::size_t record = 0; record < table.Records(); ++record) {
            Names.Add(table.Name(record));
        }
        const TEntryRecords entryRecords(Names);
        Names.Sort();
        Records = entryRecords.RecordsOf(Names);
        Sheets.resize(Names.Count());
        katalog::ParallelForRanges(Names.Count(), 4096, [&](std::size_t start, std::size_t end) {
            FirstsOfGroups(start, end);
        });
    }

private:
    bool Together(std::size_t left, std::size_t right) const {
        return !katalog::LessIgnoringCase(Names.View(left), Names.View(right));
    }

    void FirstsOfGroups(std::size_t start, std::size_t end) {
        while (start > 0 && start < end && Together(start - 1, start)) {
            ++start;  // in the group of the run before
        }
        std::unordered_map<std::string_view, std::uint32_t> firsts;
        while (start < end) {
            std::size_t stop = start + 1;
            while (stop < Names.Count() && Together(start, stop)) {
                ++stop;
            }
            // The first entry of each name in the group, by looking back in
            // a small group, else by a table.
            firsts.clear();
            for (std::size_t entry = start; entry < stop; ++entry) {
                std::size_t first = start;
                if (stop - start <= 8) {
                    while (Names.View(first) != Names.View(entry)) {
                        ++first;
                    }
                } else {
                    first = firsts.try_emplace(Names.View(entry), entry).first->second;
                }
                Sheets[entry] = Records[first];
            }
            start = stop;
        }
    }
};

// The window's fixed texts and choices, and the sheet's texts where there
// is nothing to show.
std::string FixedData() {
    std::string text = "\"title\":";
    AppendScriptString(text, katalog::texts::WindowCaption);
    text += ",\"colors\":";
    AppendArray(text, katalog::ColorChoices,
                [](std::string& out, const katalog::TColorChoice& choice) {
                    AppendScriptString(out, choice.Item);
                });
    text += ",\"x\":";
    AppendArray(text, katalog::XPointsChoices,
                [](std::string& out, std::int32_t value) { AppendInteger(out, value); });
    text += ",\"y\":";
    AppendArray(text, katalog::YPointsChoices,
                [](std::string& out, std::int32_t value) { AppendInteger(out, value); });
    const katalog::TPropertySheet none = katalog::NoneSheet();
    text += ",\"none\":{\"entry\":";
    AppendScriptString(text, katalog::NoneText);
    text += ",\"caption\":";
    AppendScriptString(text, none.Caption);
    text += ",\"values\":";
    AppendArray(text, none.Values,
                [](std::string& out, const std::string& value) { AppendScriptString(out, value); });
    text += "}";
    return text;
}

// The columns: their headings, fields, kinds and units, and how many of
// them after the name are the sheet's rows.
std::string ColumnsData() {
    std::string text = "\"columns\":{\"headings\":";
    AppendArray(text, katalog::Properties, [](std::string& out, const katalog::TProperty& column) {
        AppendScriptString(out, column.Heading);
    });
    text += ",\"fields\":";
    AppendArray(text, katalog::Properties, [](std::string& out, const katalog::TProperty& column) {
        AppendScriptString(out, column.Field);
    });
    text += ",\"numbers\":";
    AppendArray(text, katalog::Properties, [](std::string& out, const katalog::TProperty& column) {
        out += column.Kind == katalog::TPropertyKind::Number ? "true" : "false";
    });
    text += ",\"units\":";
    AppendArray(text, katalog::Properties, [](std::string& out, const katalog::TProperty& column) {
        AppendScriptString(out, column.Unit);
    });
    text += ",\"sheetRows\":";
    AppendInteger(text, static_cast<long long>(katalog::PropertyCount));
    text += "}";
    return text;
}

// Each column's values once, without their units: their texts, numbers
// and ranks in the column's sort, made by the catalogue's own rules so
// that the script only looks them up.
std::string ValuesData(const katalog::TTypeTable& table) {
    // "key":[[...],...], an array of each column's values after the name.
    std::string text;
    const auto columns = [&](std::string_view key, const auto& appendValue, bool numbersOnly) {
        text += "\"" + std::string(key) + "\":[";
        for (std::size_t column = 1; column < katalog::TableColumnCount; ++column) {
            text += column > 1 ? "," : "";
            if (numbersOnly && katalog::Properties[column].Kind != katalog::TPropertyKind::Number) {
                text += "null";
                continue;
            }
            text += '[';
            for (std::uint32_t place = 0; place < table.ValueCount(column); ++place) {
                text += place > 0 ? "," : "";
                appendValue(column, place);
            }
            text += ']';
        }
        text += ']';
    };
    text += "\"values\":{";
    columns(
        "texts",
        [&](std::size_t column, std::uint32_t place) {
            AppendScriptString(text, table.ValueText(column, place));
        },
        false);
    text += ',';
    columns(
        "numbers",
        [&](std::size_t column, std::uint32_t place) {
            if (const std::optional<double> number = table.ValueNumber(column, place)) {
                AppendNumber(text, *number);
            } else {
                text += "null";
            }
        },
        true);
    text += ',';
    columns(
        "ranks",
        [&](std::size_t column, std::uint32_t place) {
            AppendInteger(text, table.ValueRank(column, place));
        },
        false);
    return text + "}";
}

// Every record: its name, its names' natural rank, and its value of each
// column by the value's place.
void WriteRecords(TOutput& output, const katalog::TTypeTable& table, TItemWriter& items) {
    output.Write(",\"records\":{");
    items.WriteArray("name", table.Records(), [&table](std::string& out, std::size_t record) {
        AppendScriptString(out, table.Name(record));
    });
    std::uint32_t most = 0;
    const std::vector<std::uint32_t> nameRanks = table.NameRanks(most);
    output.Write(",");
    items.WriteArray("nameRank", nameRanks.size(), [&](std::string& out, std::size_t record) {
        AppendInteger(out, nameRanks[record]);
    });
    output.Write(",\"values\":[");
    for (std::size_t column = 1; column < katalog::TableColumnCount; ++column) {
        output.Write(column > 1 ? ",[" : "[");
        items.Write(table.Records(), [&table, column](std::string& out, std::size_t record) {
            AppendInteger(out, table.PlaceOf(record, column));
        });
        output.Write("]");
    }
    output.Write("]}");
}

// The list's entries, sorted as the window sorts them: each one's name,
// which choices list it, and the record its sheet is of.
void WriteEntries(TOutput& output, const katalog::TTypeTable& table, TItemWriter& items) {
    const TEntries entries(table);
    const std::size_t count = entries.Names.Count();
    std::array<katalog::SearchCriteria, katalog::ColorChoices.size()> colors;
    for (std::size_t choice = 0; choice < colors.size(); ++choice) {
        colors[choice].ColorCode = katalog::ColorChoices[choice].ColorCode;
        colors[choice].Brightness = katalog::ColorChoices[choice].Brightness;
    }
    const std::size_t xColumn = katalog::PropertyOf("XPoints");
    const std::size_t yColumn = katalog::PropertyOf("YPoints");
    output.Write(",\"entries\":{");
    items.WriteArray("name", count, [&](std::string& out, std::size_t entry) {
        AppendScriptString(out, entries.Names.View(entry));
    });
    output.Write(",");
    items.WriteArray("colorChoices", count, [&](std::string& out, std::size_t entry) {
        unsigned bits = 0;
        for (std::size_t choice = 0; choice < colors.size(); ++choice) {
            bits |= katalog::MeetsCriteria(colors[choice], entries.Names.View(entry), 0, 0)
                        ? 1u << choice
                        : 0u;
        }
        AppendInteger(out, bits);
    });
    output.Write(",");
    items.WriteArray("xChoice", count, [&](std::string& out, std::size_t entry) {
        AppendInteger(out, ChoiceIndex(katalog::XPointsChoices,
                                       table.Number(entries.Records[entry], xColumn)));
    });
    output.Write(",");
    items.WriteArray("yChoice", count, [&](std::string& out, std::size_t entry) {
        AppendInteger(out, ChoiceIndex(katalog::YPointsChoices,
                                       table.Number(entries.Records[entry], yColumn)));
    });
    output.Write(",");
    items.WriteArray("sheet", count, [&](std::string& out, std::size_t entry) {
        AppendInteger(out, entries.Sheets[entry]);
    });
    output.Write("}");
}

}  // namespace

class TPageWork {
public:
    explicit TPageWork(const katalog::TCatalogue& catalogue) : Table(catalogue) {}
    const katalog::TTypeTable Table;
};

TPageData::TPageData(const katalog::TCatalogue& catalogue)
    : work_(std::make_unique<TPageWork>(catalogue)) {}

TPageData::~TPageData() = default;

void TPageData::Write(TOutput& output) {
    const katalog::TTypeTable& table = work_->Table;
    TItemWriter items(output);
    output.Write("{" + FixedData() + "," + ColumnsData() + "," + ValuesData(table) + "," +
                 FontsData());
    WriteRecords(output, table, items);
    WriteEntries(output, table, items);
    output.Write("}");
}

}  // namespace ktl
