#include "CsvFormat.h"

#include <csv.h>

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "CodePage.h"
#include "Parallel.h"
#include "Platform.h"

namespace ktl {
namespace {

// A chunk's size as it is read: whole rows are cut from it.
constexpr std::size_t ChunkBytes = std::size_t{256} << 10;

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

int NoSpaces(unsigned char) { return 0; }

// The parser's field buffer grows to CsvFieldLimit and no further: a field
// that would need more fails the parse there.
void* LimitedRealloc(void* memory, std::size_t size) {
    return size > CsvFieldLimit ? nullptr : std::realloc(memory, size);
}

// Reads one text of whole rows into the work, a line at a time so that each
// row knows the line it starts on, counted from the text's first.
class TChunkParser {
public:
    TChunkParser(char delimiter, bool windows1250, TCsvWork& work, std::size_t part)
        : windows1250_(windows1250), work_(work), part_(part) {
        if (csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI) != 0) {
            throw CommandFailure("cannot start the CSV parser");
        }
        csv_set_space_func(&parser_, NoSpaces);
        csv_set_realloc_func(&parser_, LimitedRealloc);
        csv_set_blk_size(&parser_, 64);
        csv_set_delim(&parser_, static_cast<unsigned char>(delimiter));
    }
    ~TChunkParser() { csv_free(&parser_); }
    TChunkParser(const TChunkParser&) = delete;
    TChunkParser& operator=(const TChunkParser&) = delete;

    // How the text ended: its lines, and the failure that ended it early, if any.
    struct TEnd {
        std::size_t Lines = 0;
        std::size_t FailedLine = 0;
        std::string Failure;  // "field 3: ...", or empty
        std::exception_ptr WorkFailure;
    };

    // The text's rows; atEnd where nothing follows it, so that a quoted
    // field left open is a failure.
    TEnd Parse(std::string_view text, bool atEnd) {
        line_ = 1;
        for (std::size_t start = 0; start < text.size();) {
            std::size_t end = start;
            while (end < text.size() && text[end] != '\n' && text[end] != '\r') {
                ++end;
            }
            const bool lineEnd = end < text.size();
            if (lineEnd) {
                end += text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1;
            }
            if (!Feed(text.substr(start, end - start))) {
                return Failed(false);
            }
            lastLine_ = line_;
            line_ += lineEnd ? 1 : 0;
            start = end;
        }
        if (csv_fini(&parser_, OnField, OnRowEnd, this) != 0 && atEnd) {
            return Failed(true);
        }
        TEnd end;
        end.Lines = line_ - 1;
        end.WorkFailure = workFailure_;
        return end;
    }

private:
    bool Feed(std::string_view bytes) {
        return csv_parse(&parser_, bytes.data(), bytes.size(), OnField, OnRowEnd, this) ==
                   bytes.size() &&
               !workFailure_;
    }

    TEnd Failed(bool atEnd) {
        TEnd end;
        end.WorkFailure = workFailure_;
        if (workFailure_) {
            return end;
        }
        end.FailedLine = atEnd ? lastLine_ : line_;
        const std::string field = "field " + std::to_string(row_.Columns + 1);
        if (csv_error(&parser_) == CSV_ENOMEM) {
            const std::string_view start(reinterpret_cast<const char*>(parser_.entry_buf),
                                         std::min<std::size_t>(parser_.entry_pos, 40));
            end.Failure = field + ": longer than any column holds: \"" + std::string(start) + "\"...";
        } else if (atEnd) {
            end.Failure = "the file ends inside a quoted field, which has no closing quote";
        } else {
            end.Failure = field +
                          ": a quote inside a field that is not quoted, or text after a field's "
                          "closing quote (a field that holds quotes is quoted whole, with each of "
                          "its quotes doubled)";
        }
        return end;
    }

    static void OnField(void* data, std::size_t size, void* self) {
        auto& parser = *static_cast<TChunkParser*>(self);
        CsvRow& row = parser.row_;
        const std::size_t column = row.Columns++;
        if (column >= CsvColumnLimit) {
            return;  // fields beyond any row's are only counted
        }
        if (row.Fields.size() <= column) {
            row.Fields.emplace_back();
        }
        std::string& field = row.Fields[column];
        field.clear();
        if (data != nullptr && parser.windows1250_) {
            katalog::AppendWindows1250Text(field, static_cast<const unsigned char*>(data), size);
        } else if (data != nullptr) {
            field.assign(static_cast<const char*>(data), size);
        }
        if (column == 0) {
            // A quoted first field may span lines; the row starts where it does.
            row.Line = parser.line_ - LineBreaks(field);
        }
    }

    static void OnRowEnd(int, void* self) {
        auto& parser = *static_cast<TChunkParser*>(self);
        CsvRow& row = parser.row_;
        if (row.Columns == 0) {
            row.Line = parser.line_;
        }
        // The fields kept, without a second copy of them: the strings stay
        // for the next row.
        const std::size_t kept = std::min(row.Columns, CsvColumnLimit);
        std::vector<std::string> spare;
        if (row.Fields.size() > kept) {
            spare.assign(std::make_move_iterator(row.Fields.begin() + static_cast<std::ptrdiff_t>(kept)),
                         std::make_move_iterator(row.Fields.end()));
            row.Fields.resize(kept);
        }
        // No failure of the work may pass through the parser's own code.
        if (!parser.workFailure_) {
            try {
                parser.work_.Row(parser.part_, row);
            } catch (...) {
                parser.workFailure_ = std::current_exception();
            }
        }
        for (std::string& field : spare) {
            row.Fields.push_back(std::move(field));
        }
        row.Columns = 0;
    }

    csv_parser parser_{};
    bool windows1250_;
    TCsvWork& work_;
    std::size_t part_;
    CsvRow row_;
    std::size_t line_ = 1;
    std::size_t lastLine_ = 1;
    std::exception_ptr workFailure_;
};

// An open file, closed on every path out.
class TInput {
public:
    TInput(const std::string& fileName, bool standardInput) : name_(fileName) {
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

    // Appends up to count bytes to text; false at the end.
    bool Read(std::string& text, std::size_t count) {
        const std::size_t start = text.size();
        text.resize(start + count);
        std::string reason;
        const long long read = katalog::platform::ReadAt(
            file_, offset_, reinterpret_cast<unsigned char*>(text.data() + start), count, reason);
        if (read < 0) {
            throw CsvError(name_ + ": " + reason);
        }
        text.resize(start + static_cast<std::size_t>(read));
        offset_ += static_cast<unsigned long long>(read);
        return read > 0;
    }
    unsigned long long Offset() const { return offset_; }
    long long Size() const { return size_; }

private:
    std::string name_;
    katalog::platform::NativeFile file_;
    long long size_ = -1;
    unsigned long long offset_ = 0;
};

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

// The end of the first whole row of text, just after its line end, or of the
// last; npos where none ends in it. The text begins outside any quotes.
std::size_t FirstRowEnd(std::string_view text) {
    bool quoted = false;
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char c = text[index];
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == '\n' || c == '\r')) {
            if (c == '\r' && index + 1 == text.size()) {
                return std::string_view::npos;  // an LF may follow
            }
            return index + (c == '\r' && text[index + 1] == '\n' ? 2 : 1);
        }
    }
    return std::string_view::npos;
}

std::size_t LastRowEnd(std::string_view text) {
    // A line end outside quotes has an even number of quotes before it.
    std::size_t quotesAfter = 0;
    const auto quotes = static_cast<std::size_t>(std::count(text.begin(), text.end(), '"'));
    for (std::size_t index = text.size(); index > 0; --index) {
        const char c = text[index - 1];
        if (c == '"') {
            ++quotesAfter;
        } else if ((c == '\n' || (c == '\r' && index < text.size())) &&
                   (quotes - quotesAfter) % 2 == 0) {
            // A CR that ends the text may be the first half of CR LF.
            return index;
        }
    }
    return std::string_view::npos;
}

}  // namespace

void ReadCsvFile(const std::string& fileName, bool standardInput, const TCsvReading& reading,
                 TCsvWork& work) {
    TInput input(fileName, standardInput);
    std::string text;
    bool more = input.Read(text, ChunkBytes);
    std::optional<TCsvEncoding> encoding = reading.Encoding;
    if (std::string_view(text).starts_with("\xEF\xBB\xBF")) {
        text.erase(0, 3);
        encoding = encoding.value_or(TCsvEncoding::Utf8);
    }
    char delimiter = reading.Delimiter;
    if (delimiter == '\0') {
        const std::string_view first = std::string_view(text).substr(0, text.find_first_of("\r\n"));
        const std::size_t found = first.find_first_of(",;");
        delimiter = found == std::string_view::npos ? ',' : first[found];
    }
    // Decided from the first bytes beyond ASCII, before any reaches a parser.
    const auto decideEncoding = [&encoding](std::string_view bytes) {
        if (encoding) {
            return;
        }
        const auto beyondAscii = std::find_if(bytes.begin(), bytes.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x80;
        });
        if (beyondAscii != bytes.end()) {
            encoding = LooksLikeUtf8(bytes.substr(static_cast<std::size_t>(beyondAscii - bytes.begin())))
                           ? TCsvEncoding::Utf8
                           : TCsvEncoding::Windows1250;
        }
    };
    const auto fail = [&fileName](std::size_t line, const std::string& failure) {
        throw CsvError(fileName + ":" + std::to_string(line) + ": " + failure);
    };

    // The header, on this thread, before the rows.
    std::size_t headerEnd = FirstRowEnd(text);
    while (headerEnd == std::string_view::npos && more && text.size() < 64 * ChunkBytes) {
        more = input.Read(text, ChunkBytes);
        headerEnd = FirstRowEnd(text);
    }
    if (headerEnd == std::string_view::npos) {
        headerEnd = text.size();
    }
    decideEncoding(std::string_view(text).substr(0, headerEnd));
    std::size_t line = 1;
    {
        struct THeader : TCsvWork {
            explicit THeader(TCsvWork& work) : Work(work) {}
            void Header(const CsvRow&) override {}
            void Begin(std::size_t) override {}
            void Row(std::size_t, const CsvRow& row) override {
                if (!Seen) {
                    Seen = true;
                    Work.Header(row);
                }
            }
            bool Take(std::size_t, std::size_t) override { return true; }
            TCsvWork& Work;
            bool Seen = false;
        } header(work);
        TChunkParser parser(delimiter, encoding == TCsvEncoding::Windows1250, header, 0);
        const TChunkParser::TEnd end =
            parser.Parse(std::string_view(text).substr(0, headerEnd), !more && headerEnd == text.size());
        if (end.WorkFailure) {
            std::rethrow_exception(end.WorkFailure);
        }
        if (!end.Failure.empty()) {
            fail(end.FailedLine, end.Failure);
        }
        line += end.Lines;
        text.erase(0, headerEnd);
    }

    // The rows, chunk by chunk, a batch of chunks at a time on the workers.
    const std::size_t workers = katalog::Workers(8);
    work.Begin(workers);
    std::vector<std::string> chunks(workers);
    std::vector<TChunkParser::TEnd> ends(workers);
    while (!text.empty() || more) {
        std::size_t count = 0;
        bool last = false;
        while (count < workers && !last) {
            while (more && text.size() < ChunkBytes) {
                more = input.Read(text, ChunkBytes);
            }
            std::size_t end = more ? LastRowEnd(text) : text.size();
            while (end == std::string_view::npos && more) {
                // A row longer than a chunk: read on until it ends.
                more = input.Read(text, ChunkBytes);
                end = more ? LastRowEnd(text) : text.size();
            }
            last = !more && end == text.size();
            decideEncoding(std::string_view(text).substr(0, end));
            chunks[count].assign(text, 0, end);
            text.erase(0, end);
            if (!chunks[count].empty() || last) {
                ++count;
            }
        }
        const bool windows1250 = encoding == TCsvEncoding::Windows1250;
        katalog::ParallelFor(count, [&](std::size_t part) {
            TChunkParser parser(delimiter, windows1250, work, part);
            ends[part] = parser.Parse(chunks[part], last && part + 1 == count);
        });
        for (std::size_t part = 0; part < count; ++part) {
            if (ends[part].WorkFailure) {
                std::rethrow_exception(ends[part].WorkFailure);
            }
            if (!work.Take(part, line)) {
                return;
            }
            if (!ends[part].Failure.empty()) {
                fail(line + ends[part].FailedLine - 1, ends[part].Failure);
            }
            line += ends[part].Lines;
        }
        if (reading.Progress) {
            reading.Progress(input.Offset(), input.Size() > 0 ? static_cast<std::uint64_t>(input.Size()) : 0,
                             line);
        }
    }
}

}  // namespace ktl
