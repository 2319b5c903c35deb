// Standard output gathered into large writes: a catalogue lists a million
// names, and a write each would cost more than making them.
#pragma once

#include <iostream>
#include <string>
#include <string_view>

namespace ktl {

class TOutput {
public:
    TOutput() = default;
    ~TOutput() { Flush(); }
    TOutput(const TOutput&) = delete;
    TOutput& operator=(const TOutput&) = delete;

    void Write(std::string_view text) {
        buffer_ += text;
        if (buffer_.size() >= Capacity) {
            Flush();
        }
    }
    void Flush() {
        std::cout.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
    }

private:
    static constexpr std::size_t Capacity = 1 << 16;
    std::string buffer_;
};

}  // namespace ktl
