// Progress of a long command on a terminal: one line on standard error that
// is written again at most ten times a second and is gone when the work is
// done. Nothing where standard error is not a terminal, or when asked for
// quiet.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <string>

#include "Console.h"
#include "Escapes.h"

namespace ktl {

class TProgress {
public:
    // what: the file worked on, for the line ("in.csv: 45%").
    TProgress(std::string what, bool quiet)
        : what_(Escaped(what)), shown_(!quiet && StandardErrorIsTerminal()) {}
    ~TProgress() { Finish(); }
    TProgress(const TProgress&) = delete;
    TProgress& operator=(const TProgress&) = delete;

    // done of total, in any unit; a total of 0 where it cannot be told.
    // count: how many records so far, where known.
    void Update(std::uint64_t done, std::uint64_t total, std::uint64_t records) {
        if (!shown_) {
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        if (written_ && now - last_ < std::chrono::milliseconds(100)) {
            return;
        }
        last_ = now;
        written_ = true;
        std::string line = "\r" + what_ + ": ";
        if (total > 0) {
            line += std::to_string(std::min<std::uint64_t>(100, done * 100 / total)) + "%, ";
        }
        line += Grouped(static_cast<std::size_t>(records)) + " records\x1B[K";
        std::cerr << line << std::flush;
    }
    void Finish() {
        if (written_) {
            std::cerr << "\r\x1B[K" << std::flush;  // the line wiped
            written_ = false;
        }
    }

private:
    std::string what_;
    bool shown_;
    bool written_ = false;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace ktl
