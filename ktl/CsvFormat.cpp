#include "CsvFormat.h"

#include <csv.h>

#include <algorithm>
#include <deque>
#include <system_error>

#include "Commands.h"
#include "Platform.h"

namespace ktl {

void AppendCsvRow(std::string& out, const std::vector<std::string>& fields) {
    for (std::size_t index = 0; index < fields.size(); ++index) {
        if (index > 0) {
            out += ',';
        }
        const std::string& field = fields[index];
        if (field.find_first_of(",\"\r\n") == std::string::npos) {
            out += field;
            continue;
        }
        const std::size_t start = out.size();
        out.resize(start + 2 * field.size() + 2);
        out.resize(start +
                   csv_write(out.data() + start, 2 * field.size() + 2, field.data(), field.size()));
    }
    out += "\r\n";
}

namespace {

struct ParseState {
    std::size_t CurrentLine = 0;
    CsvRow Row;
    bool RowStarted = false;
    std::deque<CsvRow> Completed;
};

int NoSpaces(unsigned char) { return 0; }

void OnField(void* data, std::size_t size, void* state) {
    auto& parse = *static_cast<ParseState*>(state);
    const char* text = static_cast<const char*>(data);
    std::string field(text != nullptr ? text : "", text != nullptr ? size : 0);
    if (!parse.RowStarted) {
        // A quoted first field may span lines; the row starts where it does.
        parse.Row.Line = parse.CurrentLine -
                         static_cast<std::size_t>(std::count(field.begin(), field.end(), '\n'));
        parse.RowStarted = true;
    }
    parse.Row.Fields.push_back(std::move(field));
}

void OnRowEnd(int, void* state) {
    auto& parse = *static_cast<ParseState*>(state);
    if (!parse.RowStarted) {
        parse.Row.Line = parse.CurrentLine;
    }
    parse.Completed.push_back(std::move(parse.Row));
    parse.Row = CsvRow{};
    parse.RowStarted = false;
}

class Parser {
public:
    Parser() {
        if (csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI) != 0) {
            throw CommandFailure("cannot start the CSV parser");
        }
        csv_set_space_func(&parser_, NoSpaces);
    }
    ~Parser() { csv_free(&parser_); }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    csv_parser* operator->() { return &parser_; }
    csv_parser* get() { return &parser_; }

private:
    csv_parser parser_{};
};

}  // namespace

void ReadCsvFile(const std::string& fileName, const std::function<void(const CsvRow&)>& onRow) {
    long long size = -1;
    std::string reason;
    const katalog::platform::NativeFile file =
        katalog::platform::OpenForReading(fileName, size, reason);
    if (file == katalog::platform::NoFile()) {
        throw CommandFailure(fileName + ": " + reason);
    }
    struct TClose {
        katalog::platform::NativeFile File;
        ~TClose() { katalog::platform::CloseFile(File); }
    } close{file};

    Parser parser;
    ParseState state;
    auto failAt = [&](std::size_t line) {
        throw CommandFailure(fileName + ":" + std::to_string(line) + ": " +
                             csv_strerror(csv_error(parser.get())));
    };
    auto deliver = [&] {
        while (!state.Completed.empty()) {
            onRow(state.Completed.front());
            state.Completed.pop_front();
        }
    };
    // The parser is fed a line at a time, its line end included, so that
    // each row knows the line it starts on.
    auto parseLine = [&](std::string_view line) {
        ++state.CurrentLine;
        if (state.CurrentLine == 1 && line.starts_with("\xEF\xBB\xBF")) {
            line.remove_prefix(3);
        }
        if (csv_parse(parser.get(), line.data(), line.size(), OnField, OnRowEnd, &state) !=
            line.size()) {
            failAt(state.CurrentLine);
        }
        deliver();
    };

    constexpr std::size_t BlockSize = 1 << 20;
    std::vector<unsigned char> block(BlockSize);
    std::string pending;  // a line begun in an earlier block
    for (unsigned long long offset = 0;;) {
        const long long count =
            katalog::platform::ReadAt(file, offset, block.data(), block.size(), reason);
        if (count < 0) {
            throw CommandFailure(fileName + ": " + reason);
        }
        if (count == 0) {
            break;
        }
        offset += static_cast<unsigned long long>(count);
        std::string_view text(reinterpret_cast<const char*>(block.data()),
                              static_cast<std::size_t>(count));
        for (std::size_t end; (end = text.find('\n')) != std::string_view::npos;) {
            if (pending.empty()) {
                parseLine(text.substr(0, end + 1));
            } else {
                pending.append(text.substr(0, end + 1));
                parseLine(pending);
                pending.clear();
            }
            text.remove_prefix(end + 1);
        }
        pending.append(text);
    }
    if (!pending.empty()) {
        parseLine(pending);
    }
    if (csv_fini(parser.get(), OnField, OnRowEnd, &state) != 0) {
        failAt(state.CurrentLine);
    }
    deliver();
}

}  // namespace ktl
