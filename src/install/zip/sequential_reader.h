#pragma once
// Reads a byte range of a file front to back through one fixed buffer, so that walking a
// large central directory costs neither memory nor a system call per record.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/file_io.h"
#include "platform/result.h"

namespace quenlark::zip {

class SequentialReader {
public:
    // `capacity` bounds the largest single `take`.
    SequentialReader(const platform::InputFile& file, std::uint64_t begin, std::uint64_t end,
                     std::size_t capacity);

    // The next `count` bytes; valid until the next call. Fails past the end of the range.
    Result<std::span<const std::byte>> take(std::size_t count);
    Result<void> skip(std::size_t count);
    // Back to the start of the range.
    void rewind();
    std::uint64_t position() const { return m_position; }

private:
    Result<void> fill(std::size_t count);

    const platform::InputFile* m_file;
    std::uint64_t m_begin;
    std::uint64_t m_end;
    std::uint64_t m_position;
    std::vector<std::byte> m_buffer;
    std::size_t m_start = 0;  // first unread byte in the buffer
    std::size_t m_stop = 0;   // one past the last valid byte
};

}  // namespace quenlark::zip
