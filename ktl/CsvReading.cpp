#include "CsvReading.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include "CsvEncoding.h"
#include "CsvParser.h"
#include "Parallel.h"
#include "Platform.h"
#include "Utf8.h"

namespace ktl::detail {
namespace {

// A chunk's size as it is read: whole rows are cut from it.
constexpr std::size_t ChunkBytes = std::size_t{64} << 10;

// An open file, closed on every path out.
class TInput {
public:
    TInput(const std::string& fileName, bool standardInput) : name_(fileName) {
        std::string reason;
        file_ = standardInput ? katalog::platform::OpenStandardInput(reason)
                              : katalog::platform::OpenForReading(fileName, size_, reason);
        if (file_ == katalog::platform::NoFile()) {
            throw TCsvError(fileName + ": " + reason);
        }
    }
    ~TInput() { katalog::platform::CloseFile(file_); }
    TInput(const TInput&) = delete;
    TInput& operator=(const TInput&) = delete;

    // Appends up to count bytes to text, as UTF-8 where the file is UTF-16;
    // false at the end.
    bool Read(std::string& text, std::size_t count) {
        if (offset_ == 0) {
            std::string first;
            const bool any = ReadBytes(first, count);
            if (first.starts_with("\xFF\xFE") || first.starts_with("\xFE\xFF")) {
                utf16_ = first[0] == '\xFF' ? TUtf16::Little : TUtf16::Big;
            }
            if (utf16_ == TUtf16::No) {
                text += first;
                return any;
            }
            AppendUtf16(first, text);
            return true;
        }
        if (utf16_ == TUtf16::No) {
            return ReadBytes(text, count);
        }
        std::string bytes;
        if (!ReadBytes(bytes, count)) {
            if (!pending_.empty()) {
                throw TCsvError(name_ + ": ends in half a UTF-16 character");
            }
            return false;
        }
        AppendUtf16(bytes, text);
        return true;
    }
    // True where the file is UTF-16, read as UTF-8.
    bool Utf16() const { return utf16_ != TUtf16::No; }
    // A file's encoding from all its bytes, read apart from the reading;
    // nothing for a pipe, which can be read only once.
    std::optional<katalog::TCsvEncoding> EncodingOfAll() const {
        if (size_ < 0) {
            return std::nullopt;
        }
        TUtf8Validity validity;
        std::string piece(std::size_t{1} << 20, '\0');
        std::string reason;
        for (unsigned long long at = 0;;) {
            const long long read = katalog::platform::ReadAt(
                file_, at, reinterpret_cast<unsigned char*>(piece.data()), piece.size(), reason);
            if (read < 0) {
                throw TCsvError(name_ + ": " + reason);
            }
            if (read == 0 || validity.Decided()) {
                return validity.Encoding();
            }
            validity.Feed(std::string_view(piece).substr(0, static_cast<std::size_t>(read)));
            at += static_cast<unsigned long long>(read);
        }
    }
    unsigned long long Offset() const { return offset_; }
    long long Size() const { return size_; }

private:
    enum class TUtf16 { No, Little, Big };

    bool ReadBytes(std::string& text, std::size_t count) {
        const std::size_t start = text.size();
        text.resize(start + count);
        std::string reason;
        const long long read = katalog::platform::ReadAt(
            file_, offset_, reinterpret_cast<unsigned char*>(text.data() + start), count, reason);
        if (read < 0) {
            throw TCsvError(name_ + ": " + reason);
        }
        text.resize(start + static_cast<std::size_t>(read));
        offset_ += static_cast<unsigned long long>(read);
        return read > 0;
    }
    // The UTF-16 bytes as UTF-8; half a character at their end waits for
    // the next.
    void AppendUtf16(std::string_view bytes, std::string& text) {
        pending_ += bytes;
        std::size_t at = 0;
        const auto unit = [this](std::size_t index) {
            const auto first = static_cast<unsigned char>(pending_[index]);
            const auto second = static_cast<unsigned char>(pending_[index + 1]);
            return static_cast<char32_t>(utf16_ == TUtf16::Little ? first | second << 8
                                                                  : first << 8 | second);
        };
        for (; at + 2 <= pending_.size(); at += 2) {
            char32_t character = unit(at);
            if (character >= 0xDC00 && character <= 0xDFFF) {
                Unpaired(at);
            }
            if (character >= 0xD800 && character <= 0xDBFF) {
                if (at + 4 > pending_.size()) {
                    break;  // its second half comes with the next bytes
                }
                const char32_t low = unit(at + 2);
                if (low < 0xDC00 || low > 0xDFFF) {
                    Unpaired(at);
                }
                character = 0x10000 + ((character - 0xD800) << 10) + (low - 0xDC00);
                at += 2;
            }
            katalog::AppendUtf8(text, character);
        }
        pending_.erase(0, at);
    }
    [[noreturn]] void Unpaired(std::size_t at) const {
        throw TCsvError(name_ + ": byte " + std::to_string(offset_ - pending_.size() + at) +
                        ": half a UTF-16 character without its other half");
    }

    std::string name_;
    katalog::platform::NativeFile file_;
    long long size_ = -1;
    unsigned long long offset_ = 0;
    TUtf16 utf16_ = TUtf16::No;
    std::string pending_;  // of UTF-16, not yet a whole character
};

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
// thread, so that the work takes its chunks where it began).
class TCsvReader {
public:
    TCsvReader(const std::string& fileName, bool standardInput, const TCsvReading& reading,
               TCsvChunkWork& work)
        : fileName_(fileName),
          reading_(reading),
          work_(work),
          input_(fileName, standardInput),
          encoding_(reading.Encoding),
          workers_(katalog::Workers()) {}

    void Read() {
        more_ = input_.Read(text_, ChunkBytes);
        if (input_.Utf16()) {
            encoding_ = katalog::TCsvEncoding::Utf8;  // as it is made
        }
        if (std::string_view(text_).starts_with("\xEF\xBB\xBF")) {
            text_.erase(0, 3);
            encoding_ = encoding_.value_or(katalog::TCsvEncoding::Utf8);
        }
        if (!encoding_) {
            // A file's from all of it; a pipe's from its first bytes beyond
            // ASCII, below, as they come.
            encoding_ = input_.EncodingOfAll();
        }
        SkipBlankLines();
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
            batches_[set].FirstSlot = set * workers_;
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
                // A batch of no chunks (the first, where its reading
                // failed) is still taken, for its failure.
                if (round >= read) {
                    return;
                }
                continue;
            }
            katalog::ParallelFor(jobs.size(), [&jobs](std::size_t job) { jobs[job](); });
        }
    }

private:
    struct TBatch {
        std::size_t FirstSlot = 0;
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
        encoding_ = EncodingOfBytes(bytes);
    }

    [[noreturn]] void Fail(std::size_t line, const std::string& failure) const {
        throw TCsvError(fileName_ + ":" + std::to_string(line) + ": " + failure);
    }

    // Blank lines before the header, as spreadsheets may save them: skipped
    // and counted, so that every row keeps its number.
    void SkipBlankLines() {
        for (;;) {
            std::size_t at = 0;
            for (std::size_t end = text_.find('\n'); end != std::string::npos;
                 end = text_.find('\n', at)) {
                if (std::string_view(text_).substr(at, end - at).find_first_not_of(" \t\r") !=
                    std::string_view::npos) {
                    break;
                }
                at = end + 1;
                ++line_;
            }
            text_.erase(0, at);
            // Nothing but blanks so far, and more to come: read on.
            if (!more_ || text_.find_first_not_of(" \t\r\n") != std::string::npos ||
                text_.size() >= CsvRowLimit) {
                return;
            }
            more_ = input_.Read(text_, ChunkBytes);
        }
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
        struct THeader : TCsvRowSink {
            THeader(TCsvChunkWork& work, char delimiter) : Work(work), Delimiter(delimiter) {}
            void Row(const TCsvRow& row) override {
                if (!Seen) {
                    Seen = true;
                    Work.Header(row, Delimiter);
                }
            }
            TCsvChunkWork& Work;
            char Delimiter;
            bool Seen = false;
        } header(work_, delimiter_);
        TChunkParser parser(delimiter_, encoding_ == katalog::TCsvEncoding::Windows1250, header);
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
        batch.Windows1250 = encoding_ == katalog::TCsvEncoding::Windows1250;
        batch.Offset = input_.Offset();
    }

    void Parse(TBatch& batch, std::size_t chunk) {
        struct TSlotRows : TCsvRowSink {
            TSlotRows(TCsvChunkWork& work, std::size_t slot) : Work(work), Slot(slot) {}
            void Row(const TCsvRow& row) override { Work.Row(Slot, row); }
            TCsvChunkWork& Work;
            std::size_t Slot;
        } rows(work_, batch.FirstSlot + chunk);
        TChunkParser parser(delimiter_, batch.Windows1250, rows);
        batch.Ends[chunk] = parser.Parse(batch.Chunks[chunk], batch.Follows[chunk]);
    }

    // The batch's chunks, in file order, then its failure to read, if any.
    void Take(TBatch& batch) {
        for (std::size_t chunk = 0; chunk < batch.Count; ++chunk) {
            TChunkParser::TEnd& end = batch.Ends[chunk];
            if (end.WorkFailure) {
                std::rethrow_exception(end.WorkFailure);
            }
            if (!work_.Deliver(batch.FirstSlot + chunk, line_)) {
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
    TCsvChunkWork& work_;
    TInput input_;
    std::optional<katalog::TCsvEncoding> encoding_;  // read by the parsers of batches already read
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

void ReadCsvChunks(const std::string& fileName, bool standardInput, const TCsvReading& reading,
                   TCsvChunkWork& work) {
    TCsvReader(fileName, standardInput, reading, work).Read();
}

}  // namespace ktl::detail
