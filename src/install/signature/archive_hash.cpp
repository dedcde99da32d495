/*
 * Hashes a stream of bytes on a worker thread while the caller goes on delivering more. `update`
 * gathers bytes into a block and queues it when full; the worker hashes the blocks in queue order
 * and returns the emptied buffers for reuse. `finish` flushes the last partial block, joins the
 * worker and only then takes the digest.
 */
#include "install/signature/archive_hash.h"

#include <sodium.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "install/signature/sodium_init.h"

namespace quenlark::install {

using Block = std::vector<std::byte>;

struct ArchiveHash::Pipeline {
    // Large blocks keep the hand-overs rare next to the transfer's small chunks.
    static constexpr std::size_t block_bytes = 256 * 1024;
    // Bounds the queue. With one block filling and one being hashed, at most six exist: 6 x 256
    // KiB = 1.5 MiB.
    static constexpr std::size_t blocks_in_flight = 4;

    // Used without the mutex: the worker alone touches it from its start until `close` has joined
    // it.
    crypto_generichash_state state{};
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Block> queued;  // filled, waiting for the hashing thread
    std::vector<Block> spare;  // hashed, ready to be filled again
    Block filling;
    bool closed = false;
    std::thread worker;

    Pipeline() {
        ensure_sodium();
        crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
        filling.reserve(block_bytes);
        // Started last, because the worker uses the hash state at once.
        worker = std::thread([this] { hash_blocks(); });
    }

    void hash_blocks() {
        std::unique_lock lock(mutex);
        while (true) {
            changed.wait(lock, [this] { return !queued.empty() || closed; });
            // An empty queue here means closed, so blocks queued before closing are still hashed.
            if (queued.empty()) return;
            Block block = std::move(queued.front());
            queued.pop_front();
            // Hashing runs unlocked, so the caller can queue further blocks meanwhile.
            lock.unlock();
            crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(block.data()),
                                      block.size());
            // Clearing keeps the capacity, which spares a new allocation when the block is
            // refilled.
            block.clear();
            lock.lock();
            spare.push_back(std::move(block));
            changed.notify_all();
        }
    }

    void hand_over() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return queued.size() < blocks_in_flight; });
        queued.push_back(std::move(filling));
        filling = Block();
        if (!spare.empty()) {
            filling = std::move(spare.back());
            spare.pop_back();
        }
        filling.reserve(block_bytes);
        changed.notify_all();
    }

    void close() {
        // The destructor calls this again after `finish`; the worker is then already joined.
        if (!worker.joinable()) return;
        // Queued before `closed` is set, or the worker could leave without hashing the last bytes.
        if (!filling.empty()) hand_over();
        {
            std::lock_guard lock(mutex);
            closed = true;
        }
        changed.notify_all();
        worker.join();
    }
};

ArchiveHash::ArchiveHash() : m_pipeline(std::make_unique<Pipeline>()) {}

ArchiveHash::~ArchiveHash() { m_pipeline->close(); }

void ArchiveHash::update(std::span<const std::byte> bytes) {
    Pipeline& pipe = *m_pipeline;
    while (!bytes.empty()) {
        // 300 KiB given to an empty block hands over 256 KiB and leaves 44 KiB in `filling`.
        std::size_t room = Pipeline::block_bytes - pipe.filling.size();
        std::size_t taken = std::min(room, bytes.size());
        pipe.filling.insert(pipe.filling.end(), bytes.begin(),
                            bytes.begin() + static_cast<long>(taken));
        bytes = bytes.subspan(taken);
        if (pipe.filling.size() == Pipeline::block_bytes) pipe.hand_over();
    }
}

ArchiveDigest ArchiveHash::finish() {
    m_pipeline->close();
    ArchiveDigest digest{};
    crypto_generichash_final(&m_pipeline->state, digest.data(), digest.size());
    return digest;
}

}  // namespace quenlark::install
