/*
 * Hands out consecutive pieces of a file range from one buffer, going to the file only when take()
 * finds too few bytes held. m_position is the file offset of the byte at m_start, so the two
 * advance together over buffered bytes, and the next byte to read lies at m_position plus the
 * bytes held.
 */
#include "install/zip/sequential_reader.h"

#include <algorithm>
#include <cstring>

namespace quenlark::zip {

SequentialReader::SequentialReader(const platform::InputFile& file, std::uint64_t begin,
                                   std::uint64_t end, std::size_t capacity)
    : m_file(&file), m_begin(begin), m_end(end), m_position(begin), m_buffer(capacity) {}

void SequentialReader::rewind() {
    m_position = m_begin;
    // The buffered bytes belong to a later offset, so they are dropped along with the position.
    m_start = m_stop = 0;
}

Result<void> SequentialReader::fill(std::size_t count) {
    if (m_end - m_position < count) return fail("the central directory is cut short");
    std::size_t held = m_stop - m_start;
    // Old and new place may overlap, hence memmove. With a capacity of 100 and 10 bytes held,
    // take(30) moves those 10 to the front and reads up to 90 more behind them.
    std::memmove(m_buffer.data(), m_buffer.data() + m_start, held);
    m_start = 0;
    m_stop = held;
    std::uint64_t next = m_position + held;
    std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(m_buffer.size() - held, m_end - next));
    auto got = m_file->read_at(next, std::span(m_buffer).subspan(held, want));
    if (!got) return fail(got);
    m_stop += *got;
    if (m_stop < count) return fail("the file ended inside the central directory");
    return {};
}

Result<std::span<const std::byte>> SequentialReader::take(std::size_t count) {
    if (m_stop - m_start < count) {
        auto filled = fill(count);
        if (!filled) return fail(filled);
    }
    std::span<const std::byte> bytes(m_buffer.data() + m_start, count);
    m_start += count;
    m_position += count;
    return bytes;
}

Result<void> SequentialReader::skip(std::size_t count) {
    std::size_t held = std::min(count, m_stop - m_start);
    m_start += held;
    m_position += held;
    // Here either rest is 0 or the buffer is empty, so the position can jump without reading; the
    // next fill() starts at the new place. With 10 bytes held, skip(50) uses up those 10 and jumps
    // 40.
    std::size_t rest = count - held;
    if (m_end - m_position < rest) return fail("the central directory is cut short");
    m_position += rest;
    return {};
}

}  // namespace quenlark::zip
