#include "CsvFormat.h"

#include <csv.h>

#include <algorithm>
#include <cstdlib>
#include <deque>

#include "CodePage.h"
#include "Platform.h"
#include "Visible.h"

namespace ktl {

namespace {

// Line breaks in text: CR LF, CR and LF each count once.
std::size_t LineBreaks(std::string_view text) {
    std::size_t breaks = 0;
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] == '\n' ||
            (text[index] == '\r' && (index + 1 == text.size() || text[index + 1] != '\n'))) {
            ++breaks;
        }
    }
    return breaks;
}

struct ParseState {
    std::size_t CurrentLine = 0;
    CsvRow Row;
    bool RowStarted = false;
    std::deque<CsvRow> Completed;
    bool Windows1250 = false;
};

int NoSpaces(unsigned char) { return 0; }

// The parser's field buffer grows to CsvFieldLimit and no further: a field
// that would need more fails the parse there.
void* LimitedRealloc(void* memory, std::size_t size) {
    return size > CsvFieldLimit ? nullptr : std::realloc(memory, size);
}

void OnField(void* data, std::size_t size, void* state) {
    auto& parse = *static_cast<ParseState*>(state);
    const char* text = static_cast<const char*>(data);
    std::string field;
    if (text != nullptr && parse.Windows1250) {
        katalog::AppendWindows1250Text(field, static_cast<const unsigned char*>(data), size);
    } else if (text != nullptr) {
        field.assign(text, size);
    }
    if (!parse.RowStarted) {
        // A quoted first field may span lines; the row starts where it does.
        parse.Row.Line = parse.CurrentLine - LineBreaks(field);
        parse.RowStarted = true;
    }
    // Fields beyond any row's are only counted.
    if (++parse.Row.Columns <= CsvColumnLimit) {
        parse.Row.Fields.push_back(std::move(field));
    }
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
        csv_set_realloc_func(&parser_, LimitedRealloc);
        csv_set_blk_size(&parser_, 64);
    }
    ~Parser() { csv_free(&parser_); }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    csv_parser* get() { return &parser_; }

private:
    csv_parser parser_{};
};

// An open file, closed on every path out.
class TInput {
public:
    TInput(const std::string& fileName, bool standardInput) {
        std::string reason;
        file_ = standardInput ? katalog::platform::OpenStandardInput(reason)
                              : katalog::platform::OpenForReading(fileName, size_, reason);
        if (file_ == katalog::platform::NoFile()) {
            throw CsvError(fileName + ": " + reason);
        }
    }
    ~TInput() { katalog::platform::CloseFile(file_); }
    TInput(const TInput&) = delete;
    TInput& operator=(const TInput&) = delete;

    katalog::platform::NativeFile File() const { return file_; }
    long long Size() const { return size_; }

private:
    katalog::platform::NativeFile file_;
    long long size_ = -1;
};

}  // namespace

// True where the bytes from the first beyond ASCII on are UTF-8, but for a
// character the end may cut.
bool LooksLikeUtf8(std::string_view bytes) {
    for (std::size_t index = 0; index < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[index]);
        const std::size_t length = lead < 0x80                    ? 1
                                   : lead >= 0xC2 && lead <= 0xDF ? 2
                                   : lead >= 0xE0 && lead <= 0xEF ? 3
                                   : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                                  : 0;
        if (length == 0) {
            return false;
        }
        for (std::size_t next = 1; next < length; ++next) {
            if (index + next == bytes.size()) {
                return true;
            }
            if ((static_cast<unsigned char>(bytes[index + next]) & 0xC0) != 0x80) {
                return false;
            }
        }
        index += length;
    }
    return true;
}

void ReadCsvFile(const std::string& fileName, bool standardInput, const TCsvReading& reading,
                 const std::function<void(const CsvRow&)>& onRow) {
    const TInput input(fileName, standardInput);
    Parser parser;
    ParseState state;
    std::optional<TCsvEncoding> encoding = reading.Encoding;
    state.Windows1250 = encoding == TCsvEncoding::Windows1250;
    const auto failAt = [&](std::size_t line, bool atEnd) {
        csv_parser& raw = *parser.get();
        const std::string where = fileName + ":" + std::to_string(line) + ": ";
        const std::string field = "field " + std::to_string(state.Row.Columns + 1);
        if (csv_error(&raw) == CSV_ENOMEM) {
            const std::string_view start(reinterpret_cast<const char*>(raw.entry_buf),
                                         std::min<std::size_t>(raw.entry_pos, 40));
            throw CsvError(where + field + ": longer than any column holds: \"" +
                           std::string(start) + "\"...");
        }
        if (atEnd) {
            throw CsvError(where +
                           "the file ends inside a quoted field, which has no closing "
                           "quote");
        }
        throw CsvError(where + field +
                       ": a quote inside a field that is not quoted, or text after a field's "
                       "closing quote (a field that holds quotes is quoted whole, with each of "
                       "its quotes doubled)");
    };
    const auto deliver = [&] {
        while (!state.Completed.empty()) {
            onRow(state.Completed.front());
            state.Completed.pop_front();
        }
    };
    // Bytes go to the parser as they come; the lines are counted on the
    // way, so that a row knows the line it starts on and an error its own.
    std::size_t lastLine = 1;  // of the last byte parsed
    const auto parse = [&](std::string_view bytes) {
        if (!bytes.empty()) {
            lastLine = state.CurrentLine;
        }
        if (csv_parse(parser.get(), bytes.data(), bytes.size(), OnField, OnRowEnd, &state) !=
            bytes.size()) {
            failAt(state.CurrentLine, false);
        }
        deliver();
    };

    constexpr std::size_t BlockSize = 1 << 20;
    std::vector<unsigned char> block(BlockSize);
    std::string reason;
    state.CurrentLine = 1;
    bool carriageReturnEnded = false;  // the last block, where an LF may follow
    for (unsigned long long offset = 0;;) {
        const long long count =
            katalog::platform::ReadAt(input.File(), offset, block.data(), block.size(), reason);
        if (count < 0) {
            throw CsvError(fileName + ": " + reason);
        }
        if (count == 0) {
            break;
        }
        std::string_view text(reinterpret_cast<const char*>(block.data()),
                              static_cast<std::size_t>(count));
        if (offset == 0) {
            if (text.starts_with("\xEF\xBB\xBF")) {
                text.remove_prefix(3);
                encoding = encoding.value_or(TCsvEncoding::Utf8);
            }
            char delimiter = reading.Delimiter;
            if (delimiter == '\0') {
                const std::size_t found =
                    text.substr(0, text.find_first_of("\r\n")).find_first_of(",;");
                delimiter = found == std::string_view::npos ? ',' : text[found];
            }
            csv_set_delim(parser.get(), static_cast<unsigned char>(delimiter));
        }
        if (!encoding) {
            const auto beyondAscii = std::find_if(text.begin(), text.end(), [](char c) {
                return static_cast<unsigned char>(c) >= 0x80;
            });
            if (beyondAscii != text.end()) {
                encoding =
                    LooksLikeUtf8(text.substr(static_cast<std::size_t>(beyondAscii - text.begin())))
                        ? TCsvEncoding::Utf8
                        : TCsvEncoding::Windows1250;
                state.Windows1250 = encoding == TCsvEncoding::Windows1250;
            }
        }
        offset += static_cast<unsigned long long>(count);
        if (carriageReturnEnded) {
            if (text.starts_with('\n')) {
                parse(text.substr(0, 1));
                text.remove_prefix(1);
            }
            ++state.CurrentLine;
            carriageReturnEnded = false;
        }
        for (std::size_t end; (end = text.find_first_of("\r\n")) != std::string_view::npos;) {
            if (text[end] == '\r' && end + 1 == text.size()) {
                parse(text);
                text = {};
                carriageReturnEnded = true;
                break;
            }
            if (text[end] == '\r' && text[end + 1] == '\n') {
                ++end;
            }
            parse(text.substr(0, end + 1));
            ++state.CurrentLine;
            text.remove_prefix(end + 1);
        }
        parse(text);
        if (reading.Progress) {
            reading.Progress(offset,
                             input.Size() > 0 ? static_cast<std::uint64_t>(input.Size()) : 0,
                             state.Row.Line);
        }
    }
    if (csv_fini(parser.get(), OnField, OnRowEnd, &state) != 0) {
        failAt(lastLine, true);
    }
    deliver();
}

}  // namespace ktl
