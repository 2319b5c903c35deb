#include "ReadAhead.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>

namespace katalog {

TReadAhead::TReadAhead(platform::NativeFile file, unsigned long long start, std::size_t blockSize,
                       TWorkers workers, std::size_t buffers, TBlockGather gather)
    : file_(file),
      start_(start),
      blockSize_(blockSize),
      buffers_(std::max(buffers, workers.Most)),
      gather_(std::move(gather)),
      workers_(workers) {
    // Where the workers look at the blocks, each block's memory is given
    // back once it is looked at: the workers need one each. A block's
    // pages are touched only as it is first read into.
    const std::size_t blocks = gather_ ? workers_.Most : buffers_;
    for (std::size_t index = 0; index < blocks; ++index) {
        free_.push_back(std::make_unique_for_overwrite<unsigned char[]>(blockSize_));
    }
    threads_.reserve(workers_.Most);
}

bool TReadAhead::Start() {
    std::lock_guard lock(mutex_);
    while (threads_.size() < std::max<std::size_t>(1, workers_.First)) {
        try {
            threads_.emplace_back([this](std::stop_token stop) { Run(stop); });
        } catch (const std::system_error&) {
            break;  // those there are read alone
        }
    }
    return !threads_.empty();
}

void TReadAhead::AddWorker() {
    try {
        threads_.emplace_back([this](std::stop_token stop) { Run(stop); });
    } catch (const std::system_error&) {
        // Those there are go on alone.
    }
}

TReadAhead::~TReadAhead() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;  // no worker is added after this
        for (std::jthread& thread : threads_) {
            thread.request_stop();
        }
    }
    blockFilled_.notify_all();
    bufferFreed_.notify_all();
    threads_.clear();  // joins
}

void TReadAhead::Run(std::stop_token stop) {
    // Nothing may leave a worker: memory that runs out fails the block it
    // was reading, which the scan reports in its turn.
    std::size_t block = NoBlock;
    try {
        RunBlocks(stop, block);
    } catch (...) {
        std::lock_guard lock(mutex_);
        const std::size_t failed = block == NoBlock ? nextToRead_ : block;
        if (failed < failedBlock_) {
            failedBlock_ = failed;
            reason_ = NoMemory;
        }
        Changed(TChange::Ended);
    }
}

TReadAhead::TBlockRead TReadAhead::ReadAndLook(std::size_t block, unsigned char* bytes) {
    // A whole block, or what there is before the end.
    TBlockRead read;
    const unsigned long long offset = start_ + static_cast<unsigned long long>(block) * blockSize_;
    const auto readStart = std::chrono::steady_clock::now();
    while (read.Size < blockSize_) {
        const long long count = platform::ReadAt(file_, offset + read.Size, bytes + read.Size,
                                                 blockSize_ - read.Size, read.Reason);
        if (count < 0) {
            read.Failed = true;
            break;
        }
        if (count == 0) {
            break;
        }
        read.Size += static_cast<std::size_t>(count);
    }
    const auto lookStart = std::chrono::steady_clock::now();
    if (!read.Failed && read.Size > 0 && gather_) {
        try {
            gather_(block % Slots(), bytes, read.Size);
        } catch (const std::bad_alloc&) {
            read.Failed = true;
            read.Reason = NoMemory;
        } catch (const std::exception& failure) {
            read.Failed = true;
            read.Reason = failure.what();
        } catch (...) {
            read.Failed = true;
            read.Reason = "the block could not be looked at";
        }
    }
    read.ReadTime = lookStart - readStart;
    read.LookTime = std::chrono::steady_clock::now() - lookStart;
    return read;
}

void TReadAhead::RunBlocks(std::stop_token stop, std::size_t& block) {
    for (;;) {
        TBytes bytes;
        block = NoBlock;
        bool outOfStep = false;
        {
            std::unique_lock lock(mutex_);
            // No block past the file's end or a failure is worth reading.
            const auto done = [this] { return nextToRead_ > std::min(lastBlock_, failedBlock_); };
            // No more blocks read and not taken than the workers there are now
            // and a few beside: fewer workers touch less memory. Each such
            // block holds its memory until it is taken, unless the workers
            // look at the blocks.
            const auto roomAhead = [this] {
                return nextToRead_ - nextToTake_ <
                           std::max(threads_.size() + SpareBuffers, FewestBuffers) &&
                       !free_.empty();
            };
            if (!Await(lock, stop, bufferFreed_, [&] { return roomAhead() || done(); }) || done()) {
                return;
            }
            bytes = std::move(free_.back());
            free_.pop_back();
            block = nextToRead_++;
            // What Slots() promises: this block's slot is no block's in hand.
            outOfStep = block >= nextToTake_ + buffers_;
        }
        TBlockRead read;
        if (outOfStep) {
            read.Failed = true;
            read.Reason = "blocks read ahead out of step";
        } else {
            read = ReadAndLook(block, bytes.get());
        }
        std::lock_guard lock(mutex_);
        // Where the scan waits for the workers and looking at the blocks
        // takes them longer than reading: the work wants the cores more
        // than the memory, and gets another worker.
        readTime_ += read.ReadTime;
        lookTime_ += read.LookTime;
        if (scanWaited_ && lookTime_ > 2 * readTime_ && threads_.size() < workers_.Most &&
            !stopping_) {
            scanWaited_ = false;
            AddWorker();
        }
        bool ended = read.Failed;
        if (read.Failed) {
            if (block < failedBlock_) {
                failedBlock_ = block;
                reason_ = std::move(read.Reason);
            }
            free_.push_back(std::move(bytes));
        } else {
            if (read.Size < blockSize_ && block < lastBlock_) {
                lastBlock_ = block;
                ended = true;
            }
            if (gather_) {
                free_.push_back(std::move(bytes));  // looked at: the state holds the block
            }
            filled_.emplace(block, TBlock{std::move(bytes), read.Size});
        }
        Changed(ended ? TChange::Ended : TChange::Filled);
    }
}

const char* const TReadAhead::NoMemory = "not enough memory";

void TReadAhead::Changed(TChange change) {
    events_.fetch_add(1, std::memory_order_release);
    // Only the scan waits for a block, and a freed block's memory is for
    // one worker: waking every worker for each block, to find it taken,
    // costs more than the reading where waking is slow.
    if (change == TChange::Freed) {
        bufferFreed_.notify_one();
        return;
    }
    blockFilled_.notify_all();
    if (change == TChange::Ended) {
        bufferFreed_.notify_all();
    }
}

bool TReadAhead::Await(std::unique_lock<std::mutex>& lock, std::stop_token stop,
                       std::condition_variable_any& sleep, const std::function<bool()>& ready) {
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
            return sleep.wait(lock, stop, ready);
        }
    }
    return ready();
}

TReadAhead::TResult TReadAhead::Next(TBytes& bytes, std::size_t& size, std::string& reason) {
    std::unique_lock lock(mutex_);
    const std::size_t block = nextToTake_;
    // The scan waiting for a block that is being looked at: the workers
    // are what it waits for.
    scanWaited_ = scanWaited_ || (!filled_.contains(block) && block < nextToRead_);
    Await(lock, {}, blockFilled_,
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
    if (found->second.Bytes) {
        free_.push_back(std::exchange(bytes, std::move(found->second.Bytes)));
    }
    size = found->second.Size;
    filled_.erase(found);
    ++nextToTake_;
    Changed(TChange::Freed);
    if (size == 0) {
        // The file ended exactly where this block would start.
        return TResult::End;
    }
    return TResult::Block;
}

}  // namespace katalog
