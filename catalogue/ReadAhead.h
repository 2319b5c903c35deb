// The scan's read-ahead: a catalogue's blocks read on threads of its own,
// ahead of the scan that takes them in file order.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "Platform.h"

namespace katalog {

// Reads a file's blocks on worker threads of their own, ahead of the scan
// that takes them in file order, so that reading overlaps the scan's work
// and the reads share the cores. Each block may be given per-block work,
// done on the worker that read it.
class TReadAhead {
public:
    using TBytes = std::unique_ptr<unsigned char[]>;
    // Per-block work: the block's slot (see Slots), its bytes and their
    // count. A failure it throws fails the block as a read failure would,
    // with its reason (NoMemory where the memory ran out).
    using TBlockGather =
        std::function<void(std::size_t slot, const unsigned char* bytes, std::size_t size)>;

    // How many workers read: First at the start, and one more at a time, up
    // to Most, while the scan waits for them and looking at the blocks takes
    // them more than twice as long as reading. Where the scan's own work on
    // the blocks is what holds it up, more workers only wait.
    struct TWorkers {
        std::size_t First = 1;
        std::size_t Most = 1;
    };

    // Reads file from offset start on in blocks of blockSize bytes, block i
    // at start + i * blockSize, each by whichever worker is free, up to
    // `buffers` blocks ahead of the scan (at least one a worker): the blocks
    // being read and those read but not yet taken, of which there are no
    // more than the workers there are and SpareBuffers, or FewestBuffers
    // where that is more. Each block read whole or up to the file's end is
    // given to gather, if there is one, and its memory then goes back to
    // the workers at once: they need a block's memory each, where without
    // a gather each block read holds its own until it is taken. The
    // workers start at Start.
    static constexpr std::size_t SpareBuffers = 4;
    // On two cores the scan's thread shares them with the readers, and
    // they need the slack while it waits for a core.
    static constexpr std::size_t FewestBuffers = 10;
    TReadAhead(platform::NativeFile file, unsigned long long start, std::size_t blockSize,
               TWorkers workers, std::size_t buffers, TBlockGather gather = {});
    // As many of the first workers as the system lets start; false where
    // it lets none, and the reading is then the caller's.
    bool Start();
    // Stops the workers and waits for them; the file stays open.
    ~TReadAhead();
    TReadAhead(const TReadAhead&) = delete;
    TReadAhead& operator=(const TReadAhead&) = delete;

    static const char* const NoMemory;

    // Block i's slot is i % Slots(). The blocks being read, those read and
    // not yet taken, and the one the scan holds never span more block
    // numbers than Slots(), so per-block work into a slot never meets
    // another block's that is not taken yet. Run checks this for every
    // block it starts.
    std::size_t Slots() const { return buffers_ + 1; }

    enum class TResult { Block, End, Failed };
    // The next block in file order, of `size` bytes: blockSize, unless the
    // file ended inside it, which makes it the last. End once the blocks run
    // out at the file's end as the workers found it; Failed, with the
    // reason, where a read failed. Without a gather, the block given before
    // goes back to the workers as bytes, its memory, is given in its place;
    // with one, bytes are left as they are.
    TResult Next(TBytes& bytes, std::size_t& size, std::string& reason);
    // The slot of the block the last Next gave.
    std::size_t SlotOfLastTaken() const { return (nextToTake_ - 1) % Slots(); }

private:
    struct TBlock {
        TBytes Bytes;
        std::size_t Size = 0;
    };
    void Run(std::stop_token stop);
    // Run's reading, block after block; the block in hand, NoBlock between.
    void RunBlocks(std::stop_token stop, std::size_t& block);
    // One block read into bytes and given to the gather, and how long each took.
    struct TBlockRead {
        std::size_t Size = 0;
        bool Failed = false;
        std::string Reason;
        std::chrono::steady_clock::duration ReadTime{};
        std::chrono::steady_clock::duration LookTime{};
    };
    TBlockRead ReadAndLook(std::size_t block, unsigned char* bytes);
    // Under the lock: one more worker, where a thread can be had.
    void AddWorker();
    // What changed: a block read, a block's memory given back, or the
    // reading ended (the file's end found, a failure, the stop).
    enum class TChange { Filled, Freed, Ended };
    // Under the lock: wakes whoever waits for the change.
    void Changed(TChange change);
    // Waits, holding lock, until ready or stop, sleeping on sleep; false on
    // stop.
    bool Await(std::unique_lock<std::mutex>& lock, std::stop_token stop,
               std::condition_variable_any& sleep, const std::function<bool()>& ready);

    static constexpr std::size_t NoBlock = static_cast<std::size_t>(-1);

    platform::NativeFile file_;
    unsigned long long start_;
    std::size_t blockSize_;
    std::size_t buffers_;
    TBlockGather gather_;
    std::mutex mutex_;
    std::condition_variable_any blockFilled_;  // the scan waits on it
    std::condition_variable_any bufferFreed_;  // the workers wait on it
    std::atomic<std::size_t> events_{0};       // changes so far, watched without the lock
    std::vector<TBytes> free_;
    std::map<std::size_t, TBlock> filled_;  // by block number
    std::size_t nextToRead_ = 0;
    std::size_t nextToTake_ = 0;
    std::size_t lastBlock_ = NoBlock;    // the first block the file ends in
    std::size_t failedBlock_ = NoBlock;  // the first block whose read failed
    std::string reason_;
    TWorkers workers_;
    std::chrono::steady_clock::duration readTime_{};  // of all blocks so far
    std::chrono::steady_clock::duration lookTime_{};
    bool scanWaited_ = false;  // for a block being looked at, since the last worker was added
    bool stopping_ = false;
    std::vector<std::jthread> threads_;
};

}  // namespace katalog
