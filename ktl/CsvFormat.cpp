#include "CsvFormat.h"

#include <csv.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include "Bytes.h"
#include "CodePage.h"
#include "Parallel.h"
#include "Platform.h"

namespace ktl {
namespace {

// A chunk's size as it is read: whole rows are cut from it.
constexpr std::size_t ChunkBytes = std::size_t{64} << 10;
// No row of a catalogue comes near it: a row that has not ended by then is
// not read on.
constexpr std::size_t CsvRowLimit = std::size_t{1} << 20;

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

    // What follows a text of rows.
    enum class TFollows {
        Row,      // the next row: the text ends where a row does
        Nothing,  // the end of the file: a quoted field left open is a failure
        More,     // more of its last row, which is too long to be read on
    };

    // The text's rows.
    TEnd Parse(std::string_view text, TFollows follows) {
        line_ = 1;
        for (std::size_t start = 0; start < text.size();) {
            // The line ends at the first LF or CR.
            std::size_t end = std::min(text.find('\n', start), text.size());
            if (const void* cr = std::memchr(text.data() + start, '\r', end - start)) {
                end = static_cast<std::size_t>(static_cast<const char*>(cr) - text.data());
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
        if (follows == TFollows::More) {
            TEnd end;
            end.FailedLine = row_.Columns > 0 ? row_.Line : line_;
            end.Failure = "a row of more than " + std::to_string(CsvRowLimit >> 20) +
                          " MiB, longer than any row of the catalogue";
            return end;
        }
        if (csv_fini(&parser_, OnField, OnRowEnd, this) != 0 && follows == TFollows::Nothing) {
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

// The reading of one CSV. Its rows go in batches of chunks, a chunk for
// each worker, through three steps at once: while the workers parse one
// batch, the next is read and the one before is taken (on the calling
// thread, so that the work takes its parts where it began).
class TCsvReader {
public:
    TCsvReader(const std::string& fileName, bool standardInput, const TCsvReading& reading,
               TCsvWork& work)
        : fileName_(fileName),
          reading_(reading),
          work_(work),
          input_(fileName, standardInput),
          encoding_(reading.Encoding),
          workers_(katalog::Workers(8)) {}

    void Read() {
        more_ = input_.Read(text_, ChunkBytes);
        if (std::string_view(text_).starts_with("\xEF\xBB\xBF")) {
            text_.erase(0, 3);
            encoding_ = encoding_.value_or(TCsvEncoding::Utf8);
        }
        delimiter_ = reading_.Delimiter;
        if (delimiter_ == '\0') {
            const std::string_view first =
                std::string_view(text_).substr(0, text_.find_first_of("\r\n"));
            const std::size_t found = first.find_first_of(",;");
            delimiter_ = found == std::string_view::npos ? ',' : first[found];
        }
        ReadHeader();

        work_.Begin(std::size(batches_) * workers_);
        for (std::size_t set = 0; set < std::size(batches_); ++set) {
            batches_[set].FirstPart = set * workers_;
            batches_[set].Chunks.resize(workers_);
            batches_[set].Ends.resize(workers_);
        }
        // The first batch is read alone; then round r takes batch r - 1
        // (on this thread), parses batch r and reads batch r + 1, at once.
        ReadBatch(BatchOf(0));
        std::size_t read = 1;
        std::vector<std::function<void()>> jobs;
        for (std::size_t round = 0; !stopped_; ++round) {
            jobs.clear();
            if (round >= 1 && round - 1 < read) {
                jobs.emplace_back([this, &batch = BatchOf(round - 1)] { Take(batch); });
            }
            if (round < read) {
                TBatch& batch = BatchOf(round);
                for (std::size_t chunk = 0; chunk < batch.Count; ++chunk) {
                    jobs.emplace_back([this, &batch, chunk] { Parse(batch, chunk); });
                }
            }
            if (round + 1 == read && !BatchOf(read - 1).Last) {
                jobs.emplace_back([this, &batch = BatchOf(read)] { ReadBatch(batch); });
                ++read;
            }
            if (jobs.empty()) {
                return;
            }
            katalog::ParallelFor(jobs.size(), [&jobs](std::size_t job) { jobs[job](); });
        }
    }

private:
    struct TBatch {
        std::size_t FirstPart = 0;
        std::vector<std::string> Chunks;
        std::size_t Count = 0;  // chunks in use
        bool Last = false;      // nothing follows it
        bool Windows1250 = false;
        std::vector<TChunkParser::TEnd> Ends;
        std::vector<TChunkParser::TFollows> Follows;
        std::exception_ptr Failure;     // of the reading, after its chunks
        unsigned long long Offset = 0;  // in the input after it
    };

    TBatch& BatchOf(std::size_t number) { return batches_[number % std::size(batches_)]; }

    // Decided from the first bytes beyond ASCII, before any reaches a parser.
    void DecideEncoding(std::string_view bytes) {
        if (encoding_) {
            return;
        }
        if (const std::size_t beyond = bytes::FirstBeyondAscii(bytes); beyond != std::string_view::npos) {
            encoding_ = LooksLikeUtf8(bytes.substr(beyond)) ? TCsvEncoding::Utf8
                                                             : TCsvEncoding::Windows1250;
        }
    }

    [[noreturn]] void Fail(std::size_t line, const std::string& failure) const {
        throw CsvError(fileName_ + ":" + std::to_string(line) + ": " + failure);
    }

    // The header, before the rows.
    void ReadHeader() {
        std::size_t headerEnd = FirstRowEnd(text_);
        while (headerEnd == std::string_view::npos && more_ && text_.size() < CsvRowLimit) {
            more_ = input_.Read(text_, ChunkBytes);
            headerEnd = FirstRowEnd(text_);
        }
        TChunkParser::TFollows follows = TChunkParser::TFollows::Row;
        if (headerEnd == std::string_view::npos) {
            headerEnd = text_.size();
            follows = more_ ? TChunkParser::TFollows::More : TChunkParser::TFollows::Nothing;
        }
        DecideEncoding(std::string_view(text_).substr(0, headerEnd));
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
        } header(work_);
        TChunkParser parser(delimiter_, encoding_ == TCsvEncoding::Windows1250, header, 0);
        const TChunkParser::TEnd end =
            parser.Parse(std::string_view(text_).substr(0, headerEnd), follows);
        if (end.WorkFailure) {
            std::rethrow_exception(end.WorkFailure);
        }
        if (!end.Failure.empty()) {
            Fail(end.FailedLine, end.Failure);
        }
        line_ += end.Lines;
        text_.erase(0, headerEnd);
    }

    // The next batch of chunks, each of whole rows; a failure to read is
    // kept for the batch's turn to be taken.
    void ReadBatch(TBatch& batch) {
        batch.Count = 0;
        batch.Follows.assign(workers_, TChunkParser::TFollows::Row);
        try {
            while (batch.Count < workers_ && !batch.Last) {
                while (more_ && text_.size() < ChunkBytes) {
                    more_ = input_.Read(text_, ChunkBytes);
                }
                std::size_t end = more_ ? LastRowEnd(text_) : text_.size();
                while (end == std::string_view::npos && more_ && text_.size() < CsvRowLimit) {
                    // A row longer than a chunk: read on until it ends.
                    more_ = input_.Read(text_, ChunkBytes);
                    end = more_ ? LastRowEnd(text_) : text_.size();
                }
                if (end == std::string_view::npos) {
                    end = text_.size();
                    batch.Follows[batch.Count] = TChunkParser::TFollows::More;
                    batch.Last = true;  // nothing after it is read
                } else if (!more_ && end == text_.size()) {
                    batch.Follows[batch.Count] = TChunkParser::TFollows::Nothing;
                    batch.Last = true;
                }
                const std::string_view rows = std::string_view(text_).substr(0, end);
                DecideEncoding(rows);
                // The chunk takes the text's memory; what follows its rows
                // starts the next.
                std::string& chunk = batch.Chunks[batch.Count];
                chunk.assign(text_, end);
                text_.resize(end);
                std::swap(chunk, text_);
                if (!chunk.empty() || batch.Last) {
                    ++batch.Count;
                }
            }
        } catch (...) {
            batch.Failure = std::current_exception();
            batch.Count = 0;
            batch.Last = true;
        }
        batch.Windows1250 = encoding_ == TCsvEncoding::Windows1250;
        batch.Offset = input_.Offset();
    }

    void Parse(TBatch& batch, std::size_t chunk) {
        TChunkParser parser(delimiter_, batch.Windows1250, work_, batch.FirstPart + chunk);
        batch.Ends[chunk] = parser.Parse(batch.Chunks[chunk], batch.Follows[chunk]);
    }

    // The batch's parts, in file order, then its failure to read, if any.
    void Take(TBatch& batch) {
        for (std::size_t chunk = 0; chunk < batch.Count; ++chunk) {
            TChunkParser::TEnd& end = batch.Ends[chunk];
            if (end.WorkFailure) {
                std::rethrow_exception(end.WorkFailure);
            }
            if (!work_.Take(batch.FirstPart + chunk, line_)) {
                stopped_ = true;
                return;
            }
            if (!end.Failure.empty()) {
                Fail(line_ + end.FailedLine - 1, end.Failure);
            }
            line_ += end.Lines;
        }
        if (batch.Failure) {
            std::rethrow_exception(batch.Failure);
        }
        if (reading_.Progress) {
            const long long size = input_.Size();
            reading_.Progress(batch.Offset, size > 0 ? static_cast<std::uint64_t>(size) : 0, line_);
        }
    }

    const std::string& fileName_;
    const TCsvReading& reading_;
    TCsvWork& work_;
    TInput input_;
    std::optional<TCsvEncoding> encoding_;  // read by the parsers of batches already read
    std::size_t workers_;
    char delimiter_ = ',';
    // The text read but not yet cut into chunks, and whether more follows.
    std::string text_;
    bool more_ = false;
    TBatch batches_[3];
    std::size_t line_ = 1;  // of the first row not yet taken
    bool stopped_ = false;
};

}  // namespace

void ReadCsvFile(const std::string& fileName, bool standardInput, const TCsvReading& reading,
                 TCsvWork& work) {
    TCsvReader(fileName, standardInput, reading, work).Read();
}

}  // namespace ktl
