#include "PageData.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Bytes.h"
#include "Choices.h"
#include "LargeAllocator.h"
#include "Letters.h"
#include "NameBatch.h"
#include "OpenTable.h"
#include "Parallel.h"
#include "PropertySheet.h"
#include "Queries.h"
#include "RecordFormats.h"
#include "Scan.h"
#include "TableIndex.h"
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

// Where a value of a choice list stands in it, or -1.
template <typename Choices>
int ChoiceIndex(const Choices& choices, std::int32_t value) {
    for (std::size_t index = 0; index < choices.size(); ++index) {
        if (choices[index] == value) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

// One record as the page needs it: which choices list it, and its sheet,
// each text by its place in its row's table of texts.
struct TPageRecord {
    std::uint8_t Colors = 0;  // a bit a colour choice
    std::int8_t X = -1;
    std::int8_t Y = -1;
    std::array<std::uint32_t, katalog::PropertyCount> Values{};
};

// Where the page lists a record: which choices list it.
struct TListing {
    std::uint8_t Colors = 0;
    std::int8_t X = -1;
    std::int8_t Y = -1;
};

// Texts each once, by their place in a table, found by their hash.
class TTextTable {
public:
    static std::uint64_t HashOf(std::string_view text) {
        return std::hash<std::string_view>()(text);
    }
    std::uint32_t Of(std::string_view text) { return Of(text, HashOf(text)); }
    std::uint32_t Of(std::string_view text, std::uint64_t hash) {
        bool added = false;
        return table_.FindOrAdd(
            hash, [&](std::uint32_t index) { return texts_[index] == text; },
            [&] {
                texts_.emplace_back(text);
                hashes_.push_back(hash);
                return static_cast<std::uint32_t>(texts_.size() - 1);
            },
            added);
    }
    const std::vector<std::string>& Texts() const { return texts_; }
    std::uint64_t Hash(std::size_t index) const { return hashes_[index]; }
    // Empties the table, keeping its memory.
    void Clear() {
        texts_.clear();
        hashes_.clear();
        table_.Clear();
    }

private:
    std::vector<std::string> texts_;
    std::vector<std::uint64_t> hashes_;
    TOpenTable table_;
};

}  // namespace

// The records' names, choices and sheets, each block's made on the thread
// that looked at it, its texts in tables of the block's own; as the blocks
// are taken, in file order, those tables join the page's.
class TPageWork {
public:
    TPageWork() {
        for (std::size_t choice = 0; choice < katalog::ColorChoices.size(); ++choice) {
            colors_[choice].ColorCode = katalog::ColorChoices[choice].ColorCode;
            colors_[choice].Brightness = katalog::ColorChoices[choice].Brightness;
        }
    }

    void Run(const katalog::TCatalogue& catalogue) {
        katalog::ScanCatalogue(
            catalogue, [this] { return TBlock(*this); },
            [this](TBlock& block) {
                Take(block);
                return true;
            },
            [this](std::size_t records) { Reserve(records); });
    }

    katalog::TNameBatch& Names() { return names_; }
    // The records in file order.
    const std::vector<TListing>& Listings() const { return listings_; }
    // The place of each record's text of a row of the sheet in its table.
    const katalog::TLargeVector<std::uint32_t>& Values(std::size_t row) const {
        return values_[row];
    }
    const std::vector<std::string>& Texts(std::size_t row) const { return tables_[row].Texts(); }
    const std::vector<std::string>& Captions() const { return captions_; }

private:
    struct TBlock {
        explicit TBlock(const TPageWork& work) : Work(work) {}
        const TPageWork& Work;
        katalog::TPanelType Type;
        katalog::TPropertySheet Sheet;  // its texts' memory kept from record to record
        katalog::TNameBatch Names;
        std::vector<TPageRecord> Records;
        std::vector<std::string> Captions;
        std::array<TTextTable, katalog::PropertyCount> Tables;

        void Record(const unsigned char* bytes) {
            katalog::DecodeRecord(bytes, Type);
            Names.Add(Type.Name);
            katalog::FillPropertySheet(Type, Sheet);
            TPageRecord& record = Records.emplace_back();
            for (std::size_t choice = 0; choice < Work.colors_.size(); ++choice) {
                if (katalog::MeetsCriteria(Work.colors_[choice], Type)) {
                    record.Colors |= static_cast<std::uint8_t>(1u << choice);
                }
            }
            record.X = static_cast<std::int8_t>(ChoiceIndex(katalog::XPointsChoices, Type.XPoints));
            record.Y = static_cast<std::int8_t>(ChoiceIndex(katalog::YPointsChoices, Type.YPoints));
            for (std::size_t row = 0; row < katalog::PropertyCount; ++row) {
                record.Values[row] = Tables[row].Of(Sheet.Values[row]);
            }
            Captions.push_back(Sheet.Caption);
        }
    };

    void Reserve(std::size_t records) {
        names_.Reserve(records);
        listings_.reserve(records);
        for (katalog::TLargeVector<std::uint32_t>& row : values_) {
            row.reserve(records);  // its pages made on all cores
        }
        captions_.reserve(records);
    }

    void Take(TBlock& from) {
        std::array<std::vector<std::uint32_t>, katalog::PropertyCount> global;
        for (std::size_t row = 0; row < katalog::PropertyCount; ++row) {
            const TTextTable& local = from.Tables[row];
            for (std::size_t index = 0; index < local.Texts().size(); ++index) {
                global[row].push_back(tables_[row].Of(local.Texts()[index], local.Hash(index)));
            }
        }
        // A row at a time, each row's values one run of memory.
        const std::size_t first = listings_.size();
        for (std::size_t row = 0; row < katalog::PropertyCount; ++row) {
            katalog::TLargeVector<std::uint32_t>& values = values_[row];
            values.resize(first + from.Records.size());
            std::uint32_t* value = values.data() + first;
            for (const TPageRecord& record : from.Records) {
                *value++ = global[row][record.Values[row]];
            }
        }
        for (const TPageRecord& record : from.Records) {
            listings_.push_back({record.Colors, record.X, record.Y});
        }
        for (std::string& caption : from.Captions) {
            captions_.push_back(std::move(caption));
        }
        names_.Add(from.Names);
        // The block as it was made, its memory kept for the next.
        from.Names.Clear();
        from.Records.clear();
        from.Captions.clear();
        for (TTextTable& table : from.Tables) {
            table.Clear();
        }
    }

    std::array<katalog::SearchCriteria, katalog::ColorChoices.size()> colors_;
    katalog::TNameBatch names_;
    std::vector<TListing> listings_;
    std::array<katalog::TLargeVector<std::uint32_t>, katalog::PropertyCount> values_;
    std::vector<std::string> captions_;
    std::array<TTextTable, katalog::PropertyCount> tables_;
};

namespace {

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

// The sheet's text of a row without its unit: the table's value.
std::string_view ValueOf(std::string_view text, std::size_t row) {
    const std::string_view unit = katalog::SheetRows[row].Unit;
    if (!unit.empty() && text.ends_with(unit)) {
        text.remove_suffix(unit.size());
    }
    return text;
}

void AppendNumber(std::string& out, double value) {
    char digits[32];
    const auto [end, result] = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, end);
}

// The table beside the window's view: its columns, and what the page's
// query needs of each text to filter and sort as ktl and the window do:
// a number column's number, and every text's rank in the sort, the names'
// a record at a time.
void WriteTable(TOutput& output, TPageWork& work, TItemWriter& items) {
    std::string text = ",\"table\":{\"headings\":";
    AppendArray(text, katalog::TableColumns,
                [](std::string& out, const katalog::TTableColumn& column) {
                    AppendScriptString(out, column.Heading);
                });
    text += ",\"fields\":";
    AppendArray(text, katalog::TableColumns,
                [](std::string& out, const katalog::TTableColumn& column) {
                    AppendScriptString(out, column.Field);
                });
    text += ",\"numberColumns\":";
    AppendArray(text, katalog::TableColumns,
                [](std::string& out, const katalog::TTableColumn& column) {
                    out += column.Kind == katalog::TColumnKind::Number ? "true" : "false";
                });
    text += ",\"units\":";
    AppendArray(text, katalog::SheetRows, [](std::string& out, const katalog::TSheetRow& row) {
        AppendScriptString(out, row.Unit);
    });
    std::array<katalog::TValueRanks, katalog::PropertyCount> ranks;
    for (std::size_t row = 0; row < katalog::PropertyCount; ++row) {
        std::vector<std::string_view> values;
        for (const std::string& text : work.Texts(row)) {
            values.push_back(ValueOf(text, row));
        }
        ranks[row] = katalog::RankValues(values, row + 1);
    }
    text += ",\"numbers\":[";
    for (std::size_t row = 0; row < katalog::PropertyCount; ++row) {
        text += row > 0 ? "," : "";
        if (katalog::TableColumns[row + 1].Kind != katalog::TColumnKind::Number) {
            text += "null";
            continue;
        }
        AppendArray(text, ranks[row].Numbers,
                    [](std::string& out, const std::optional<double>& number) {
                        if (number) {
                            AppendNumber(out, *number);
                        } else {
                            out += "null";
                        }
                    });
    }
    text += "],\"ranks\":[";
    for (std::size_t row = 0; row < katalog::PropertyCount; ++row) {
        text += row > 0 ? "," : "";
        AppendArray(text, ranks[row].Ranks,
                    [](std::string& out, std::uint32_t rank) { AppendDecimal(out, rank); });
    }
    text += "],\"nameRanks\":[";
    output.Write(text);
    // The names' natural ranks, a record at a time.
    const std::vector<std::string>& captions = work.Captions();
    std::uint32_t most = 0;
    const std::vector<std::uint32_t> nameRanks = katalog::RankNames(
        captions.size(),
        [&captions](std::size_t record) {
            return std::string_view(captions[record]).substr(1, captions[record].size() - 2);
        },
        most);
    items.Write(nameRanks.size(), [&nameRanks](std::string& out, std::size_t record) {
        AppendDecimal(out, nameRanks[record]);
    });
    output.Write("]}");
}

void WriteData(TOutput& output, TPageWork& work) {
    katalog::TNameBatch& names = work.Names();
    const TEntryRecords entryRecords(names);
    names.Sort();
    const std::vector<std::uint32_t> order = entryRecords.RecordsOf(names);
    // Each entry shows the first record of its name in file order. Names
    // that are equal, letter case aside, stand together, in file order:
    // each group is done by the worker whose run of entries it starts in.
    std::vector<std::uint32_t> sheetOf(names.Count());
    const auto together = [&names](std::size_t left, std::size_t right) {
        return !katalog::LessIgnoringCase(names.View(left), names.View(right));
    };
    katalog::ParallelForRanges(names.Count(), 4096, [&](std::size_t start, std::size_t end) {
        while (start > 0 && start < end && together(start - 1, start)) {
            ++start;  // in the group of the run before
        }
        std::unordered_map<std::string_view, std::uint32_t> firsts;
        while (start < end) {
            std::size_t stop = start + 1;
            while (stop < names.Count() && together(start, stop)) {
                ++stop;
            }
            // The first entry of each name in the group, by looking back in
            // a small group, else by a table.
            firsts.clear();
            for (std::size_t entry = start; entry < stop; ++entry) {
                std::size_t first = start;
                if (stop - start <= 8) {
                    while (names.View(first) != names.View(entry)) {
                        ++first;
                    }
                } else {
                    first = firsts.try_emplace(names.View(entry), entry).first->second;
                }
                sheetOf[entry] = order[first];
            }
            start = stop;
        }
    });
    // Which choices list each entry, in the entries' order.
    std::vector<TListing> listings(names.Count());
    katalog::ParallelForRanges(names.Count(), 4096, [&](std::size_t first, std::size_t last) {
        for (std::size_t entry = first; entry < last; ++entry) {
            listings[entry] = work.Listings()[order[entry]];
        }
    });

    std::string text = "{\"title\":";
    AppendScriptString(text, katalog::texts::WindowCaption);
    text += ",\"colors\":";
    AppendArray(text, katalog::ColorChoices,
                [](std::string& out, const katalog::TColorChoice& choice) {
                    AppendScriptString(out, choice.Item);
                });
    text += ",\"x\":";
    AppendArray(text, katalog::XPointsChoices,
                [](std::string& out, std::int32_t value) { AppendDecimal(out, value); });
    text += ",\"y\":";
    AppendArray(text, katalog::YPointsChoices,
                [](std::string& out, std::int32_t value) { AppendDecimal(out, value); });
    const katalog::TPropertySheet none = katalog::NoneSheet();
    text += ",\"none\":{\"entry\":";
    AppendScriptString(text, katalog::NoneText);
    text += ",\"caption\":";
    AppendScriptString(text, none.Caption);
    text += ",\"values\":";
    AppendArray(text, none.Values,
                [](std::string& out, const std::string& value) { AppendScriptString(out, value); });
    text += "},\"entries\":{\"name\":[";
    output.Write(text);
    TItemWriter items(output);
    items.Write(names.Count(), [&names](std::string& out, std::size_t entry) {
        AppendScriptString(out, names.View(entry));
    });
    const auto numbers = [&output, &items, &names](const char* key, const auto& number) {
        output.Write(std::string("],\"") + key + "\":[");
        items.Write(names.Count(), [&number](std::string& out, std::size_t entry) {
            AppendDecimal(out, number(entry));
        });
    };
    numbers("colorChoices", [&](std::size_t entry) { return listings[entry].Colors; });
    numbers("xChoice", [&](std::size_t entry) { return listings[entry].X; });
    numbers("yChoice", [&](std::size_t entry) { return listings[entry].Y; });
    numbers("sheet", [&](std::size_t entry) { return sheetOf[entry]; });
    output.Write("]},\"sheets\":{\"caption\":[");
    // The sheets of every record, so that an entry's sheet is its record's number.
    const std::vector<std::string>& captions = work.Captions();
    items.Write(captions.size(), [&captions](std::string& out, std::size_t record) {
        AppendScriptString(out, captions[record]);
    });
    output.Write("],\"values\":[");
    for (std::size_t row = 0; row < katalog::PropertyCount; ++row) {
        output.Write(row > 0 ? ",[" : "[");
        const katalog::TLargeVector<std::uint32_t>& values = work.Values(row);
        items.Write(values.size(), [&values](std::string& out, std::size_t record) {
            AppendDecimal(out, values[record]);
        });
        output.Write("]");
    }
    output.Write("],\"texts\":[");
    for (std::size_t row = 0; row < katalog::PropertyCount; ++row) {
        text = row > 0 ? "," : "";
        AppendArray(text, work.Texts(row), [](std::string& out, const std::string& value) {
            AppendScriptString(out, value);
        });
        output.Write(text);
    }
    output.Write("]}");
    WriteTable(output, work, items);
    output.Write("}");
}

}  // namespace

TPageData::TPageData(const katalog::TCatalogue& catalogue) : work_(std::make_unique<TPageWork>()) {
    work_->Run(catalogue);
}

TPageData::~TPageData() = default;

void TPageData::Write(TOutput& output) { WriteData(output, *work_); }

}  // namespace ktl
