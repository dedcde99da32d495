#pragma once
// The BLAKE2b-512 of the archive, taken from the bytes as they are written to it: one pass, no
// second read of the file. The hashing runs on a thread of its own, in step with the transfer,
// so that it adds no time to a download that keeps one core busy; a few blocks of copies at
// most are in flight, so memory stays flat.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace quenlark::install {

using ArchiveDigest = std::array<std::uint8_t, 64>;

class ArchiveHash {
public:
    ArchiveHash();
    ~ArchiveHash();
    ArchiveHash(const ArchiveHash&) = delete;
    ArchiveHash& operator=(const ArchiveHash&) = delete;

    // Waits only when the hashing thread is several blocks behind.
    void update(std::span<const std::byte> bytes);
    // Ends the hash once every byte given is hashed; call once.
    ArchiveDigest finish();

    struct Pipeline;

private:
    std::unique_ptr<Pipeline> m_pipeline;
};

}  // namespace quenlark::install
