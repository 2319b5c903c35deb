#include "Parallel.h"

#include <chrono>
#include <exception>
#include <system_error>
#include <utility>

namespace katalog {

std::size_t Workers(std::size_t most, std::size_t besides) {
    const std::size_t cores = platform::Cores();
    const std::size_t available = cores > besides ? cores - besides : 1;
    return std::clamp<std::size_t>(available, 1, std::max<std::size_t>(most, 1));
}

namespace {

// The worker threads of ParallelFor: started as they are first needed, and
// kept, waiting, until the program ends. Each call puts a batch of works
// in the queue; a thread takes the next work of the first batch that has
// one left.
class TWorkerThreads {
public:
    static TWorkerThreads& Instance() {
        // Never destroyed: the threads wait until the process ends, and no
        // call can find them gone while another thread is still in one.
        static TWorkerThreads* threads = new TWorkerThreads;
        return *threads;
    }

    void Run(std::size_t count, const std::function<void(std::size_t)>& work) {
        TBatch batch(work, count);
        {
            std::lock_guard lock(mutex_);
            batches_.push_back(&batch);
            Start(count - 1);
        }
        ready_.notify_all();
        work(0);
        for (;;) {
            std::size_t index = 0;
            {
                std::lock_guard lock(mutex_);
                if (batch.Next == batch.Count) {
                    break;
                }
                index = Claim(batch);
            }
            work(index);
            Finish(batch);
        }
        std::unique_lock lock(mutex_);
        batch.Unfinished -= 1;  // work(0)
        batch.Done.wait(lock, [&batch] { return batch.Unfinished == 0; });
    }

private:
    struct TBatch {
        TBatch(const std::function<void(std::size_t)>& work, std::size_t count)
            : Work(&work), Count(count), Unfinished(count) {}
        const std::function<void(std::size_t)>* Work;
        std::size_t Count;
        std::size_t Next = 1;  // work(0) is the caller's
        std::size_t Unfinished;
        std::condition_variable Done;
    };

    // Under the lock: the batch's next work, the batch out of the queue
    // once it has none left.
    std::size_t Claim(TBatch& batch) {
        const std::size_t index = batch.Next++;
        if (batch.Next == batch.Count) {
            batches_.erase(std::find(batches_.begin(), batches_.end(), &batch));
        }
        return index;
    }
    void Finish(TBatch& batch) {
        std::lock_guard lock(mutex_);
        // Told while the lock is held, so that the batch outlives the telling.
        if (--batch.Unfinished == 0) {
            batch.Done.notify_all();
        }
    }

    // Under the lock: threads enough for so many works at once, as far as
    // they can be had.
    void Start(std::size_t wanted) {
        while (threads_.size() < std::min(wanted, MostThreads)) {
            try {
                threads_.emplace_back([this] { Serve(); });
            } catch (const std::exception&) {
                return;  // the calling threads do the works themselves
            }
        }
    }

    void Serve() {
        for (;;) {
            TBatch* batch = nullptr;
            std::size_t index = 0;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return !batches_.empty(); });
                batch = batches_.front();
                index = Claim(*batch);
            }
            (*batch->Work)(index);
            Finish(*batch);
        }
    }

    static constexpr std::size_t MostThreads = 256;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<TBatch*> batches_;  // with works not yet begun, in the order of the calls
    std::vector<std::thread> threads_;
};

}  // namespace

void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& work) {
    if (count == 0) {
        return;
    }
    std::mutex mutex;
    std::exception_ptr failure;
    const std::function<void(std::size_t)> run = [&](std::size_t index) noexcept {
        try {
            work(index);
        } catch (...) {
            std::lock_guard lock(mutex);
            if (!failure) {
                failure = std::current_exception();
            }
        }
    };
    if (count == 1) {
        run(0);
    } else {
        TWorkerThreads::Instance().Run(count, run);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void TouchPages(unsigned char* memory, std::size_t bytes) {
    constexpr std::size_t Page = 4096;
    const std::size_t workers = Workers(8);
    const std::size_t pages = (bytes + Page - 1) / Page;
    // Each worker its own run of pages, so no byte is written twice.
    ParallelFor(workers, [memory, pages, workers](std::size_t worker) {
        for (std::size_t page = pages * worker / workers; page < pages * (worker + 1) / workers;
             ++page) {
            memory[page * Page] = 0;
        }
    });
}

TReadAhead::TReadAhead(platform::NativeFile file, unsigned long long start, std::size_t blockSize,
                       std::size_t workers, std::size_t buffers, TBlockLook look)
    : file_(file),
      start_(start),
      blockSize_(blockSize),
      buffers_(std::max(buffers, workers)),
      look_(std::move(look)),
      workerCount_(workers) {
    for (std::size_t index = 0; index < buffers_; ++index) {
        free_.push_back(std::make_unique_for_overwrite<unsigned char[]>(blockSize_));
    }
}

void TReadAhead::Start() {
    while (workers_.size() < workerCount_) {
        workers_.emplace_back([this](std::stop_token stop) { Run(stop); });
    }
}

TReadAhead::~TReadAhead() {
    for (std::jthread& worker : workers_) {
        worker.request_stop();
    }
    changed_.notify_all();
    workers_.clear();  // joins
}

void TReadAhead::Run(std::stop_token stop) {
    for (;;) {
        TBytes bytes;
        std::size_t block = 0;
        bool outOfStep = false;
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
            // What Parts() promises: this block's part is no block's in hand.
            outOfStep = block >= nextToTake_ + buffers_;
        }
        // A whole block, or what there is before the end.
        const unsigned long long offset =
            start_ + static_cast<unsigned long long>(block) * blockSize_;
        std::size_t size = 0;
        std::string reason;
        bool failed = outOfStep;
        if (outOfStep) {
            reason = "blocks read ahead out of step";
        }
        while (!failed && size < blockSize_) {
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
                look_(block % Parts(), bytes.get(), size);
            } catch (const std::bad_alloc&) {
                failed = true;
                reason = NoMemory;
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

const char* const TReadAhead::NoMemory = "not enough memory";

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
    free_.push_back(std::exchange(bytes, std::move(found->second.Bytes)));
    size = found->second.Size;
    filled_.erase(found);
    ++nextToTake_;
    Changed();
    if (size == 0) {
        // The file ended exactly where this block would start.
        return TResult::End;
    }
    return TResult::Block;
}

}  // namespace katalog
