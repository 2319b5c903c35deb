#include "ReadAhead.h"

#include <algorithm>
#include <chrono>
#include <exception>

namespace katalog {

std::size_t TReadAhead::Readers() {
    const unsigned cores = platform::Cores();
    return cores <= 2 ? 1 : 2;
}

std::size_t TReadAhead::LookingReaders() {
    const unsigned cores = platform::Cores();
    return std::clamp<std::size_t>(cores, 2, 7) - 1;
}

TReadAhead::TReadAhead(platform::NativeFile file, unsigned long long start, std::size_t blockSize,
                       std::size_t readers, std::size_t blocks, TLook look)
    : file_(file), start_(start), blockSize_(blockSize), look_(std::move(look)) {
    for (std::size_t index = 0; index < std::max(blocks, readers); ++index) {
        free_.push_back(std::make_unique_for_overwrite<unsigned char[]>(blockSize_));
    }
    for (std::size_t index = 0; index < readers; ++index) {
        readers_.emplace_back([this](std::stop_token stop) { Run(stop); });
    }
}

TReadAhead::~TReadAhead() {
    for (std::jthread& reader : readers_) {
        reader.request_stop();
    }
    changed_.notify_all();
    readers_.clear();  // joins
}

void TReadAhead::Run(std::stop_token stop) {
    for (;;) {
        TBytes bytes;
        std::size_t block = 0;
        {
            std::unique_lock lock(mutex_);
            // No block past the file's end or a failure is worth reading.
            const auto done = [this] { return nextToRead_ > std::min(lastBlock_, failedBlock_); };
            if (!Await(lock, stop, [&] { return !free_.empty() || done(); }) || done()) {
                return;
            }
            bytes = std::move(free_.back());
            free_.pop_back();
            block = nextToRead_++;
        }
        // A whole block, or what there is before the end.
        const unsigned long long offset =
            start_ + static_cast<unsigned long long>(block) * blockSize_;
        std::size_t size = 0;
        std::string reason;
        bool failed = false;
        while (size < blockSize_) {
            const long long count = platform::ReadAt(file_, offset + size, bytes.get() + size,
                                                     blockSize_ - size, reason);
            if (count < 0) {
                failed = true;
                break;
            }
            if (count == 0) {
                break;
            }
            size += static_cast<std::size_t>(count);
        }
        if (!failed && size > 0 && look_) {
            try {
                look_(block, bytes.get(), size);
            } catch (const std::exception& failure) {
                failed = true;
                reason = failure.what();
            } catch (...) {
                failed = true;
                reason = "the block could not be looked at";
            }
        }
        std::lock_guard lock(mutex_);
        if (failed) {
            if (block < failedBlock_) {
                failedBlock_ = block;
                reason_ = std::move(reason);
            }
            free_.push_back(std::move(bytes));
        } else {
            if (size < blockSize_ && block < lastBlock_) {
                lastBlock_ = block;
            }
            filled_.emplace(block, TBlock{std::move(bytes), size});
        }
        Changed();
    }
}

void TReadAhead::Changed() {
    events_.fetch_add(1, std::memory_order_release);
    changed_.notify_all();
}

bool TReadAhead::Await(std::unique_lock<std::mutex>& lock, std::stop_token stop,
                       const std::function<bool()>& ready) {
    // A thread that sleeps can take tens of microseconds to wake on some
    // machines, which over hundreds of blocks costs more than the reading:
    // a wait first watches for changes for a little while, giving way to
    // other threads, and only then sleeps.
    constexpr auto Watch = std::chrono::microseconds(200);
    const auto until = std::chrono::steady_clock::now() + Watch;
    while (!ready() && !stop.stop_requested()) {
        const std::size_t seen = events_.load(std::memory_order_acquire);
        lock.unlock();
        bool waited = false;
        while (events_.load(std::memory_order_acquire) == seen && !stop.stop_requested()) {
            if (std::chrono::steady_clock::now() >= until) {
                waited = true;
                break;
            }
            std::this_thread::yield();
        }
        lock.lock();
        if (waited) {
            return changed_.wait(lock, stop, ready);
        }
    }
    return ready();
}

TReadAhead::TResult TReadAhead::Next(TBytes& bytes, std::size_t& size, std::string& reason) {
    std::unique_lock lock(mutex_);
    const std::size_t block = nextToTake_;
    Await(lock, {},
          [&] { return filled_.contains(block) || block >= failedBlock_ || block > lastBlock_; });
    // File order: a failure or the end counts only once the blocks before
    // it are taken.
    if (block > lastBlock_ || (block >= failedBlock_ && !filled_.contains(block))) {
        if (block >= failedBlock_ && block <= lastBlock_) {
            reason = reason_;
            return TResult::Failed;
        }
        return TResult::End;
    }
    auto found = filled_.find(block);
    bytes = std::move(found->second.Bytes);
    size = found->second.Size;
    filled_.erase(found);
    ++nextToTake_;
    if (size == 0) {
        // The file ended exactly where this block would start.
        free_.push_back(std::move(bytes));
        Changed();
        return TResult::End;
    }
    return TResult::Block;
}

void TReadAhead::Recycle(TBytes bytes) {
    std::lock_guard lock(mutex_);
    free_.push_back(std::move(bytes));
    Changed();
}

}  // namespace katalog
