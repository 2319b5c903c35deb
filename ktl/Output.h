// Standard output gathered into large writes: a catalogue lists a million
// names, and a write each would cost more than making them.
#pragma once

#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "AtomicFile.h"
#include "Catalogue.h"

namespace ktl {

class TOutput {
public:
    // Where the writes go: standard output unless another is given.
    using TSink = std::function<void(std::string_view)>;
    explicit TOutput(TSink sink = {}) : sink_(std::move(sink)) {}
    ~TOutput() {
        try {
            Flush();
        } catch (...) {
            // The failure that ended the command is the one to report.
        }
    }
    TOutput(const TOutput&) = delete;
    TOutput& operator=(const TOutput&) = delete;

    void Write(std::string_view text) {
        buffer_ += text;
        if (buffer_.size() >= Capacity) {
            Flush();
        }
    }
    void Flush() {
        if (sink_) {
            sink_(buffer_);
        } else {
            std::cout.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        }
        buffer_.clear();
    }

private:
    static constexpr std::size_t Capacity = 1 << 16;
    TSink sink_;
    std::string buffer_;
};

// A file a command writes its output to (-o), written whole or not at all;
// refused, before anything is written, where it is the catalogue the
// command reads, under any name or through a link.
class TOutputFile {
public:
    // "-" is standard output: no file.
    TOutputFile(const std::string& name, const katalog::TCatalogue& reading);
    ~TOutputFile();
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    // Where a TOutput writes: into the file, or standard output.
    TOutput::TSink Sink();
    // Once everything is written: the file in its place.
    void Commit();

private:
    std::unique_ptr<katalog::TAtomicFile> file_;
};

}  // namespace ktl
