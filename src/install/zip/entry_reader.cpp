/*
 * Pulls an entry's compressed bytes through the caller's buffer into a decoder and hands out what
 * comes back. A read loops until a decode step yields output, finishes or fails; m_start and
 * m_stop bound the input the decoder has not consumed. The running size and CRC-32 are compared
 * with the declared ones only when the decoder finishes, so earlier reads have already handed out
 * bytes of an entry that a later read may reject.
 */
#include "install/zip/entry_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "install/zip/crc32.h"

namespace quenlark::zip {

namespace {

std::string hex32(std::uint32_t value) {
    // Room for "0x", eight digits and the terminating NUL.
    char text[11];
    std::snprintf(text, sizeof text, "0x%08x", value);
    return text;
}

}  // namespace

EntryReader::EntryReader(const platform::InputFile& file, const ZipEntry& entry,
                         std::unique_ptr<Decoder> decoder, std::span<std::byte> input_buffer)
    : m_file(&file),
      m_decoder(std::move(decoder)),
      m_buffer(input_buffer),
      m_next_offset(entry.data_offset),
      m_compressed_left(entry.compressed_size),
      m_declared_size(entry.uncompressed_size),
      m_declared_crc(entry.crc32) {}

std::span<const std::byte> EntryReader::buffered() const {
    return std::span<const std::byte>(m_buffer).subspan(m_start, m_stop - m_start);
}

// Keeps what the decoder has not taken yet and tops the buffer up from the file.
Result<void> EntryReader::refill() {
    std::size_t held = m_stop - m_start;
    if (held > 0 && m_start > 0) std::memmove(m_buffer.data(), m_buffer.data() + m_start, held);
    m_start = 0;
    m_stop = held;
    // Capping at m_compressed_left keeps the read inside this entry: with 100 bytes held in a
    // 4096-byte buffer and 50 left, it asks for 50.
    std::size_t want = static_cast<std::size_t>(
        std::min<std::uint64_t>(m_buffer.size() - held, m_compressed_left));
    // A full buffer or an exhausted entry is no error here; read decides what it means.
    if (want == 0) return {};
    auto got = m_file->read_at(m_next_offset, m_buffer.subspan(held, want));
    if (!got) return fail(got);
    if (*got != want) return fail("the archive ends inside the entry's data");
    m_next_offset += want;
    m_compressed_left -= want;
    m_stop += want;
    return {};
}

Result<void> EntryReader::verify_end() const {
    if (m_produced != m_declared_size) {
        return fail("the data ends after " + std::to_string(m_produced) + " of " +
                    std::to_string(m_declared_size) + " bytes");
    }
    if (m_crc != m_declared_crc) {
        return fail("CRC-32 mismatch: the data gives " + hex32(m_crc) + ", the archive says " +
                    hex32(m_declared_crc));
    }
    return {};
}

Result<std::size_t> EntryReader::read(std::span<std::byte> out) {
    if (m_done || out.empty()) return std::size_t{0};
    bool refilled_without_progress = false;
    for (;;) {
        if (m_start == m_stop) {
            auto filled = refill();
            if (!filled) return fail(filled);
        }
        bool last = m_compressed_left == 0;
        // One byte beyond the declared size is enough to notice data that runs on (no
        // byte beyond the largest size: the sum would wrap to nothing).
        std::uint64_t left = m_declared_size - m_produced;
        // With 10 bytes declared and 8 produced, 3 are allowed, and the third one trips the check
        // below.
        std::uint64_t allowed = left == UINT64_MAX ? left : left + 1;
        auto room =
            out.first(static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), allowed)));
        auto step = m_decoder->decode(buffered(), last, room);
        if (!step) return fail(step);
        m_start += step->consumed;
        m_produced += step->produced;
        if (m_produced > m_declared_size) {
            return fail("the data is longer than the entry's declared size");
        }
        m_crc = crc32_update(m_crc, room.first(step->produced));
        if (step->finished) {
            auto verified = verify_end();
            if (!verified) return fail(verified);
            m_done = true;
            return step->produced;
        }
        // A short count is fine, but 0 would tell the caller the entry has ended, so steps without
        // output go round again.
        if (step->produced > 0) return step->produced;
        if (step->consumed > 0) {
            refilled_without_progress = false;
            continue;
        }
        if (last && m_start == m_stop) return fail("the compressed data ends early");
        if (last || refilled_without_progress) return fail("the compressed data is damaged");
        // The decoder moved nothing, so it may need more input than is held; a second such step in
        // a row counts as damage, or a full buffer would loop forever.
        auto filled = refill();
        if (!filled) return fail(filled);
        refilled_without_progress = true;
    }
}

}  // namespace quenlark::zip
