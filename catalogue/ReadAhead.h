// Reads a catalogue's blocks on threads of their own, ahead of the scan that
// decodes them, so that reading and decoding overlap and the reads share
// the cores. The scan stays ordinary sequential code: it takes the blocks
// in file order from Next.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform.h"

namespace katalog {

class TReadAhead {
public:
    using TBytes = std::unique_ptr<unsigned char[]>;
    // Work done on a block by the reader that read it, before the block is
    // taken: the block's number, its bytes and their count. A failure it
    // throws fails the block as a read failure would, with its reason.
    using TLook =
        std::function<void(std::size_t block, const unsigned char* bytes, std::size_t size)>;

    // Reads file from offset start on in blocks of blockSize bytes, block i
    // at start + i * blockSize, each by whichever reader is free; at most
    // `blocks` blocks are read and not yet taken. Blocks are numbered in
    // file order; with the scan's own block, those being read, read and not
    // yet taken, or held by the scan never span more numbers than there are
    // blocks' memory, max(blocks, readers), and one. Each block read whole or
    // up to the file's end is given to look, if there is one.
    TReadAhead(platform::NativeFile file, unsigned long long start, std::size_t blockSize,
               std::size_t readers, std::size_t blocks, TLook look = {});
    // Stops the readers and waits for them; the file stays open.
    ~TReadAhead();
    TReadAhead(const TReadAhead&) = delete;
    TReadAhead& operator=(const TReadAhead&) = delete;

    enum class TResult { Block, End, Failed };
    // The next block in file order, of `size` bytes: blockSize, unless the
    // file ended inside it, which makes it the last. End once the blocks run
    // out at the file's end as the readers found it; Failed, with the
    // reason, where a read failed.
    TResult Next(TBytes& bytes, std::size_t& size, std::string& reason);
    // The number of the block the last Next gave.
    std::size_t LastTaken() const { return nextToTake_ - 1; }
    // Gives a block's memory back for reuse.
    void Recycle(TBytes bytes);

    // How many readers a scan gets on this machine: the cores but one for
    // the scan itself, at most two (two already read faster than one core
    // decodes).
    static std::size_t Readers();
    // The same for a scan whose readers look at the blocks too: the cores
    // but one, at most six (more contend for the memory more than they add).
    static std::size_t LookingReaders();

private:
    struct TBlock {
        TBytes Bytes;
        std::size_t Size = 0;
    };
    void Run(std::stop_token stop);
    // Under the lock: wakes whoever waits for a change.
    void Changed();
    // Waits, holding lock, until ready or stop; false on stop.
    bool Await(std::unique_lock<std::mutex>& lock, std::stop_token stop,
               const std::function<bool()>& ready);

    static constexpr std::size_t NoBlock = static_cast<std::size_t>(-1);

    platform::NativeFile file_;
    unsigned long long start_;
    std::size_t blockSize_;
    TLook look_;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::atomic<std::size_t> events_{0};  // changes so far, watched without the lock
    std::vector<TBytes> free_;
    std::map<std::size_t, TBlock> filled_;  // by block number
    std::size_t nextToRead_ = 0;
    std::size_t nextToTake_ = 0;
    std::size_t lastBlock_ = NoBlock;    // the first block the file ends in
    std::size_t failedBlock_ = NoBlock;  // the first block whose read failed
    std::string reason_;
    std::vector<std::jthread> readers_;  // last: they start once all above is made
};

}  // namespace katalog
