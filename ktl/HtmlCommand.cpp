// html: the catalogue as one web page that works in any browser, from disk
// or from any web server: the window's choices, list and sheet, the data,
// the style and the script all in the page, and nothing fetched.
#include <memory>
#include <unordered_map>

#include "CatalogFile.h"
#include "Choices.h"
#include "Commands.h"
#include "Letters.h"
#include "NameBatch.h"
#include "Output.h"
#include "PageAssets.h"
#include "Parallel.h"
#include "PropertySheet.h"
#include "Queries.h"
#include "RecordFormats.h"
#include "Texts.h"

namespace ktl {
namespace {

// Text for the page's markup.
std::string Markup(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// A JSON string that may stand inside the page's script element: no
// "</script>", "<!--" or line separator can end or change it there.
void AppendScriptString(std::string& out, std::string_view text) {
    std::string json;
    AppendJsonString(json, text);
    for (std::size_t index = 0; index < json.size(); ++index) {
        const char c = json[index];
        if (c == '<') {
            out += "\\u003c";
        } else if (c == '>') {
            out += "\\u003e";
        } else if (c == '&') {
            out += "\\u0026";
        } else if (json.compare(index, 3, "\xE2\x80\xA8") == 0) {
            out += "\\u2028";
            index += 2;
        } else if (json.compare(index, 3, "\xE2\x80\xA9") == 0) {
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

void AppendNumber(std::string& out, long long number) { out += std::to_string(number); }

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

// Texts each once, by their place in a table.
class TTextTable {
public:
    std::uint32_t Of(const std::string& text) {
        const auto [place, added] =
            index_.try_emplace(text, static_cast<std::uint32_t>(texts_.size()));
        if (added) {
            texts_.push_back(text);
        }
        return place->second;
    }
    const std::vector<std::string>& Texts() const { return texts_; }
    void Clear() {
        index_.clear();
        texts_.clear();
    }

private:
    std::unordered_map<std::string, std::uint32_t> index_;
    std::vector<std::string> texts_;
};

// The records' names, choices and sheets, each block's made on the worker
// that read it, its texts in tables of the block's own; at Take, in file
// order, those tables join the page's.
class TPageWork : public katalog::TBlockWork {
public:
    TPageWork() {
        for (std::size_t choice = 0; choice < katalog::ColorChoices.size(); ++choice) {
            colors_[choice].ColorCode = katalog::ColorChoices[choice].ColorCode;
            colors_[choice].Brightness = katalog::ColorChoices[choice].Brightness;
        }
    }

    void Begin(std::size_t parts, std::size_t records) override {
        parts_.Make(parts);
        names_.Reserve(records);
        records_.reserve(records);
        captions_.reserve(records);
    }
    void Look(const unsigned char* records, std::size_t count, std::size_t part) override {
        TPart& into = parts_[part];
        into.Names.Clear();
        into.Captions.clear();
        into.Records.resize(count);
        for (TTextTable& table : into.Tables) {
            table.Clear();
        }
        for (std::size_t index = 0; index < count; ++index) {
            katalog::DecodeRecord(records + index * katalog::RecordSize, into.Type);
            into.Names.Add(into.Type.Name);
            katalog::TPropertySheet sheet = katalog::PropertySheet(into.Type);
            TPageRecord& record = into.Records[index];
            record.Colors = 0;
            for (std::size_t choice = 0; choice < colors_.size(); ++choice) {
                if (katalog::MeetsCriteria(colors_[choice], into.Type)) {
                    record.Colors |= static_cast<std::uint8_t>(1u << choice);
                }
            }
            record.X =
                static_cast<std::int8_t>(ChoiceIndex(katalog::XPointsChoices, into.Type.XPoints));
            record.Y =
                static_cast<std::int8_t>(ChoiceIndex(katalog::YPointsChoices, into.Type.YPoints));
            for (std::size_t row = 0; row < katalog::PropertyCount; ++row) {
                record.Values[row] = into.Tables[row].Of(sheet.Values[row]);
            }
            into.Captions.push_back(std::move(sheet.Caption));
        }
    }
    bool Take(std::size_t part) override {
        TPart& from = parts_[part];
        std::array<std::vector<std::uint32_t>, katalog::PropertyCount> global;
        for (std::size_t row = 0; row < katalog::PropertyCount; ++row) {
            for (const std::string& text : from.Tables[row].Texts()) {
                global[row].push_back(tables_[row].Of(text));
            }
        }
        for (TPageRecord record : from.Records) {
            for (std::size_t row = 0; row < katalog::PropertyCount; ++row) {
                record.Values[row] = global[row][record.Values[row]];
            }
            records_.push_back(record);
        }
        for (std::string& caption : from.Captions) {
            captions_.push_back(std::move(caption));
        }
        names_.Add(from.Names);
        return true;
    }

    katalog::TNameBatch& Names() { return names_; }
    const std::vector<TPageRecord>& Records() const { return records_; }
    const std::vector<std::string>& Texts(std::size_t row) const { return tables_[row].Texts(); }
    const std::vector<std::string>& Captions() const { return captions_; }

private:
    struct TPart {
        katalog::TPanelType Type;
        katalog::TNameBatch Names;
        std::vector<TPageRecord> Records;
        std::vector<std::string> Captions;
        std::array<TTextTable, katalog::PropertyCount> Tables;
    };
    std::array<katalog::SearchCriteria, katalog::ColorChoices.size()> colors_;
    katalog::TParts<TPart> parts_;
    katalog::TNameBatch names_;
    std::vector<TPageRecord> records_;
    std::vector<std::string> captions_;
    std::array<TTextTable, katalog::PropertyCount> tables_;
};

// The page's markup around the data: the window's choices, list, sheet and
// maker block, with their headings and items.
std::string PageBody() {
    using katalog::texts::Unmarked;
    std::string body =
        "<h1>" + Markup(katalog::texts::WindowCaption) + "</h1>\n<div id=\"window\">\n";
    body += "<form id=\"choices\">\n<fieldset><legend>" +
            Markup(Unmarked(katalog::texts::ColorHeading)) + "</legend>\n";
    for (std::size_t index = 0; index < katalog::ColorChoices.size(); ++index) {
        body += "<label><input type=\"radio\" name=\"color\" value=\"" + std::to_string(index) +
                "\"> " + Markup(katalog::ColorChoices[index].Item) +
                " <span class=\"count\"></span></label>\n";
    }
    body += "</fieldset>\n<fieldset><legend>" + Markup(Unmarked(katalog::texts::XPointsHeading)) +
            "</legend>\n";
    for (std::size_t index = 0; index < katalog::XPointsChoices.size(); ++index) {
        const std::string item = std::to_string(katalog::XPointsChoices[index]);
        body += "<label><input type=\"radio\" name=\"x\" value=\"" + item + "\"> " + item +
                " <span class=\"count\"></span></label>\n";
    }
    body += "</fieldset>\n<div class=\"side\">\n<p><label for=\"y\">" +
            Markup(katalog::texts::YPointsHeading) +
            "</label>\n<select id=\"y\"><option value=\"\"></option>";
    for (const std::int32_t value : katalog::YPointsChoices) {
        body += "<option value=\"" + std::to_string(value) + "\">" + std::to_string(value) +
                "</option>";
    }
    body +=
        "</select></p>\n<p><label for=\"find\">Find type</label>\n"
        "<input type=\"search\" id=\"find\" autocomplete=\"off\" spellcheck=\"false\"></p>\n"
        "<p><button type=\"button\" id=\"all\">" +
        Markup(Unmarked(katalog::texts::AllButton)) + "</button></p>\n</div>\n</form>\n";
    body += "<div id=\"list\"><label for=\"types\">" + Markup(katalog::texts::TypesHeading) +
            "</label>\n<select id=\"types\" size=\"16\"></select>\n<p id=\"shown\"></p></div>\n";
    body += "<section id=\"sheet\" aria-labelledby=\"caption\">\n<h2 id=\"caption\"></h2>\n<dl>\n";
    // The rows as the window has them: left column, then the right, side by side.
    for (std::size_t row = 0; row < katalog::PropertyCount / 2; ++row) {
        for (const std::size_t index : {row, row + katalog::PropertyCount / 2}) {
            body += "<div><dt>" + Markup(katalog::SheetRows[index].Heading) +
                    "</dt><dd data-row=\"" + std::to_string(index) + "\"></dd></div>\n";
        }
    }
    body += "</dl>\n</section>\n<footer id=\"maker\"><h2>" + Markup(katalog::texts::MakerHeading) +
            "</h2>\n";
    for (const std::string_view line :
         {katalog::texts::MakerAddress, katalog::texts::MakerTelephone, katalog::texts::MakerWeb,
          katalog::texts::MakerEMail}) {
        body += "<p>" + Markup(line) + "</p>\n";
    }
    body += "</footer>\n</div>\n";
    return body;
}

void WriteData(TOutput& output, TPageWork& work) {
    katalog::TNameBatch& names = work.Names();
    const std::vector<TPageRecord>& records = work.Records();
    // The records in file order, by where their names begin in the text.
    std::vector<std::size_t> offsets(names.Count());
    for (std::size_t record = 0; record < names.Count(); ++record) {
        offsets[record] = names.TextOffset(record);
    }
    names.Sort();
    std::vector<std::uint32_t> order(names.Count());  // the record of each entry
    for (std::size_t entry = 0; entry < names.Count(); ++entry) {
        order[entry] = static_cast<std::uint32_t>(
            std::lower_bound(offsets.begin(), offsets.end(), names.TextOffset(entry)) -
            offsets.begin());
    }
    // Each entry shows the first record of its name in file order. Names
    // that are equal, letter case aside, stand together, in file order.
    std::vector<std::uint32_t> sheetOf(names.Count());
    for (std::size_t start = 0; start < names.Count();) {
        std::size_t end = start + 1;
        while (end < names.Count() &&
               !katalog::LessIgnoringCase(names.View(start), names.View(end))) {
            ++end;
        }
        for (std::size_t entry = start; entry < end; ++entry) {
            std::size_t first = start;
            while (names.View(first) != names.View(entry)) {
                ++first;
            }
            sheetOf[entry] = order[first];
        }
        start = end;
    }

    std::string text = "{\"title\":";
    AppendScriptString(text, katalog::texts::WindowCaption);
    text += ",\"colors\":";
    AppendArray(text, katalog::ColorChoices,
                [](std::string& out, const katalog::TColorChoice& choice) {
                    AppendScriptString(out, choice.Item);
                });
    text += ",\"x\":";
    AppendArray(text, katalog::XPointsChoices,
                [](std::string& out, std::int32_t value) { AppendNumber(out, value); });
    text += ",\"y\":";
    AppendArray(text, katalog::YPointsChoices,
                [](std::string& out, std::int32_t value) { AppendNumber(out, value); });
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
    for (std::size_t entry = 0; entry < names.Count(); ++entry) {
        text.clear();
        if (entry > 0) {
            text += ',';
        }
        AppendScriptString(text, names.View(entry));
        output.Write(text);
    }
    const auto numbers = [&output, &names](const char* key, auto number) {
        std::string text = std::string("],\"") + key + "\":[";
        for (std::size_t entry = 0; entry < names.Count(); ++entry) {
            if (entry > 0) {
                text += ',';
            }
            AppendNumber(text, number(entry));
            if (text.size() > 60000) {
                output.Write(text);
                text.clear();
            }
        }
        output.Write(text);
    };
    numbers("c", [&](std::size_t entry) { return records[order[entry]].Colors; });
    numbers("xi", [&](std::size_t entry) { return records[order[entry]].X; });
    numbers("yi", [&](std::size_t entry) { return records[order[entry]].Y; });
    numbers("sheet", [&](std::size_t entry) { return sheetOf[entry]; });
    output.Write("]},\"sheets\":{\"caption\":[");
    // The sheets of every record, so that an entry's sheet is its record's number.
    for (std::size_t record = 0; record < records.size(); ++record) {
        text.clear();
        if (record > 0) {
            text += ',';
        }
        AppendScriptString(text, work.Captions()[record]);
        output.Write(text);
    }
    output.Write("],\"values\":[");
    for (std::size_t row = 0; row < katalog::PropertyCount; ++row) {
        text = row > 0 ? ",[" : "[";
        for (std::size_t record = 0; record < records.size(); ++record) {
            if (record > 0) {
                text += ',';
            }
            AppendNumber(text, records[record].Values[row]);
            if (text.size() > 60000) {
                output.Write(text);
                text.clear();
            }
        }
        text += ']';
        output.Write(text);
    }
    output.Write("],\"texts\":[");
    for (std::size_t row = 0; row < katalog::PropertyCount; ++row) {
        text = row > 0 ? "," : "";
        AppendArray(text, work.Texts(row), [](std::string& out, const std::string& value) {
            AppendScriptString(out, value);
        });
        output.Write(text);
    }
    output.Write("]}}");
}

void Html(const katalog::TCatalogue& catalogue, const std::string& outName) {
    TPageWork work;
    katalog::ScanCatalogue(catalogue, work);
    // A page written whole, or not at all, as a catalogue is.
    std::unique_ptr<katalog::CatalogWriter> file;
    if (outName != "-") {
        file = std::make_unique<katalog::CatalogWriter>(outName);
    }
    TOutput output(file ? [&file](std::string_view bytes) { file->AppendBytes(bytes); }
                        : TOutput::TSink());
    output.Write(
        "<!DOCTYPE html>\n<html lang=\"sk\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "script-src '" +
        std::string(PageScriptHash) + "'; style-src '" + std::string(PageStyleHash) +
        "'; base-uri 'none'; form-action 'none'\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
        Markup(katalog::texts::WindowCaption) + "</title>\n<style>");
    output.Write(PageStyle);
    output.Write("</style>\n</head>\n<body>\n");
    output.Write(PageBody());
    output.Write("<script type=\"application/json\" id=\"catalogue\">");
    WriteData(output, work);
    output.Write("</script>\n<script>");
    output.Write(PageScript);
    output.Write("</script>\n</body>\n</html>\n");
    output.Flush();
    if (file) {
        file->Commit();
    }
}

}  // namespace

void AddHtmlCommand(CLI::App& app, CommandContext& context) {
    CLI::App* command = app.add_subcommand(
        "html", "Write the catalogue as one web page that works in any browser, with nothing else");
    AddFileOption(*command, context);
    auto outName = std::make_shared<std::string>("-");
    command->add_option("-o,--output", *outName, "The page to write (default: standard output)")
        ->type_name("FILE");
    command->callback([&context, outName] { Html(context.Catalogue, *outName); });
}

}  // namespace ktl
