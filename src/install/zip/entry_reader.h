#pragma once
// The decompressed bytes of one entry, pulled through a fixed input buffer. The end is
// only reported once the data has the declared size and CRC-32.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "install/zip/decoder.h"
#include "install/zip/zip_entry.h"
#include "platform/file_io.h"
#include "platform/result.h"

namespace quenlark::zip {

class EntryReader {
public:
    // `input_buffer` holds compressed bytes between reads; it must outlive the reader and
    // serve no other reader meanwhile.
    EntryReader(const platform::InputFile& file, const ZipEntry& entry,
                std::unique_ptr<Decoder> decoder, std::span<std::byte> input_buffer);

    // Up to `out.size()` (> 0) decompressed bytes; 0 at the end of a verified entry.
    // Errors: the archive cannot be read, the data is damaged or cut short, longer or
    // shorter than declared, or its CRC-32 differs.
    Result<std::size_t> read(std::span<std::byte> out);

private:
    Result<void> refill();
    Result<void> verify_end() const;
    std::span<const std::byte> buffered() const;

    const platform::InputFile* m_file;
    std::unique_ptr<Decoder> m_decoder;
    std::span<std::byte> m_buffer;
    std::size_t m_start = 0;
    std::size_t m_stop = 0;
    std::uint64_t m_next_offset;      // where the unread compressed bytes begin
    std::uint64_t m_compressed_left;  // compressed bytes not yet read from the file
    std::uint64_t m_declared_size;
    std::uint32_t m_declared_crc;
    std::uint64_t m_produced = 0;
    std::uint32_t m_crc = 0;
    bool m_done = false;
};

}  // namespace quenlark::zip
