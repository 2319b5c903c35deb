#include "CsvFormat.h"

#include <csv.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "CatalogFile.h"
#include "Commands.h"

namespace ktl {

void WriteCsvRow(std::ostream& out, const std::vector<std::string>& fields) {
    std::string quoted;
    for (std::size_t index = 0; index < fields.size(); ++index) {
        if (index > 0) {
            out << ',';
        }
        const std::string& field = fields[index];
        if (field.find_first_of(",\"\r\n") == std::string::npos) {
            out << field;
            continue;
        }
        quoted.resize(2 * field.size() + 2);
        quoted.resize(csv_write(quoted.data(), quoted.size(), field.data(), field.size()));
        out << quoted;
    }
    out << "\r\n";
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
    // The name is UTF-8, whatever the platform's narrow names are; "/" and
    // "\" both separate folders on Windows.
    std::filesystem::path path = katalog::PathOf(fileName);
    std::ifstream in(path.make_preferred(), std::ios::binary);
    if (!in) {
        throw CommandFailure(fileName + ": " + std::generic_category().message(errno));
    }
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

    std::string line;
    while (std::getline(in, line)) {
        ++state.CurrentLine;
        if (state.CurrentLine == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) {
            line.erase(0, 3);
        }
        if (!in.eof()) {
            line.push_back('\n');
        }
        if (csv_parse(parser.get(), line.data(), line.size(), OnField, OnRowEnd, &state) !=
            line.size()) {
            failAt(state.CurrentLine);
        }
        deliver();
    }
    if (in.bad()) {
        throw CommandFailure(fileName + ": read failed");
    }
    if (csv_fini(parser.get(), OnField, OnRowEnd, &state) != 0) {
        failAt(state.CurrentLine);
    }
    deliver();
}

}  // namespace ktl
