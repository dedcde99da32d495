/*
 * Feeds each block of a file to two hashers in turn, so that both sums and the size describe the
 * same bytes. A failed open or read returns an error and no partial sums.
 */
#include "file_digests.h"

#include <sodium.h>

#include <vector>

#include "install/signature/sodium_init.h"
#include "platform/file_io.h"

namespace quenlark::publish {

Result<FileDigests> digest_file(const std::filesystem::path& path) {
    install::ensure_sodium();
    auto file = platform::InputFile::open(path);
    if (!file) return fail("Cannot open " + path.string() + ": " + file.error());
    crypto_generichash_state blake2b;
    crypto_hash_sha256_state sha256;
    // No key, and 64 bytes of output; the length given to the final call must agree with it.
    crypto_generichash_init(&blake2b, nullptr, 0, 64);
    crypto_hash_sha256_init(&sha256);
    FileDigests digests;
    std::vector<std::byte> buffer(1 << 20);
    for (;;) {
        // The bytes counted so far are also the next offset, so short reads do no harm. With full
        // reads, 2,500,000 bytes arrive as 1,048,576 twice, then 402,848, then 0, which ends the
        // loop.
        auto count = file->read_at(digests.size, buffer);
        if (!count) return fail("Cannot read " + path.string() + ": " + count.error());
        if (*count == 0) break;
        auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
        crypto_generichash_update(&blake2b, bytes, *count);
        crypto_hash_sha256_update(&sha256, bytes, *count);
        digests.size += *count;
    }
    crypto_generichash_final(&blake2b, digests.blake2b.data(), digests.blake2b.size());
    crypto_hash_sha256_final(&sha256, digests.sha256.data());
    return digests;
}

std::string to_hex(const std::uint8_t* bytes, std::size_t count) {
    // sodium_bin2hex also writes a terminating NUL: 32 bytes need 65 characters, and pop_back
    // leaves 64.
    std::string hex(count * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes, count);
    hex.pop_back();
    return hex;
}

}  // namespace quenlark::publish
