#include "Parallel.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "Platform.h"

namespace katalog {

std::size_t Workers() { return std::max<std::size_t>(platform::Cores(), 1); }

std::size_t ScanReaders() {
    const std::size_t workers = Workers();
    return workers == 2 ? 2 : std::max<std::size_t>(workers, 2) - 1;
}

std::size_t ScanReadersAtFirst() { return std::min<std::size_t>(ScanReaders(), 6); }

namespace {

// The pool of ParallelFor: a thread for each worker but the caller's,
// started as they are first needed, and kept, waiting, until the program
// ends. Each call puts a batch of works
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
        std::size_t threads = 0;
        {
            std::lock_guard lock(mutex_);
            batches_.push_back(&batch);
            Start(count - 1);
            threads = threads_.size();
        }
        // As many threads woken as there are works beside the caller's:
        // waking every one, where waking is slow, costs more than a small
        // batch's works, and those woken for nothing go back to sleep.
        if (count - 1 >= threads) {
            ready_.notify_all();
        } else {
            for (std::size_t woken = 0; woken < count - 1; ++woken) {
                ready_.notify_one();
            }
        }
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
    // they can be had, and no more than the workers beside the caller.
    void Start(std::size_t wanted) {
        while (threads_.size() < std::min(wanted, Workers() - 1)) {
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

void ParallelForRanges(std::size_t count, std::size_t grain,
                       const std::function<void(std::size_t, std::size_t)>& work) {
    if (count == 0) {
        return;
    }
    const std::size_t ranges =
        std::max<std::size_t>(1, std::min(Workers(), grain == 0 ? count : count / grain));
    ParallelFor(ranges, [&](std::size_t range) {
        work(count * range / ranges, count * (range + 1) / ranges);
    });
}

}  // namespace katalog
