/*
 * Produces a response body piece by piece from text, a computed pattern or a file, with the
 * route's chunk sizes, delays, stall and early break applied. open() settles the source and its
 * size; each write_next() then pauses if due, sizes a piece, reads it into the shared buffer and
 * hands it to the sink. m_sent and m_writes advance only after a successful write.
 */
#include "download_server/body_stream.h"

#include <algorithm>
#include <chrono>

namespace quenlark::download_server {

static constexpr std::size_t kDefaultPieceSize = 64 * 1024;

Result<BodyStream> BodyStream::open(const Route& route, StopSignal& stop) {
    BodyStream stream(route, stop);
    // A route without a body gets a short text, such as "status 404".
    if (!stream.m_route.body)
        stream.m_route.body = Body{Body::Kind::Text, "status " + std::to_string(route.status), 0};
    const Body& body = *stream.m_route.body;
    if (body.kind == Body::Kind::File) {
        auto file = platform::InputFile::open(body.text);
        if (!file) return fail(body.text + ": " + file.error());
        auto size = file->size();
        if (!size) return fail(body.text + ": " + size.error());
        stream.m_size = *size;
        stream.m_file.emplace(std::move(*file));
    } else {
        stream.m_size = body.kind == Body::Kind::Text ? body.text.size() : body.size;
    }
    return stream;
}

// The last chunk size repeats: chunks {10, 20} give 10, 20, 20 and so on. With break_after 25 the
// second piece shrinks to 15, so the break falls on the exact byte.
std::size_t BodyStream::next_piece_size() const {
    const auto& chunks = m_route.chunks;
    std::uint64_t size =
        chunks.empty() ? kDefaultPieceSize : chunks[std::min(m_writes, chunks.size() - 1)];
    size = std::min(size, this->size() - m_sent);
    if (m_route.break_after) size = std::min(size, *m_route.break_after - m_sent);
    // Once stalled, m_sent has reached stall_after, so keeping this cap would yield empty pieces.
    if (m_route.stall_after && !m_stalled) size = std::min(size, *m_route.stall_after - m_sent);
    return static_cast<std::size_t>(size);
}

void BodyStream::read(std::uint64_t offset, std::size_t length) {
    m_buffer.resize(length);
    const Body& body = *m_route.body;
    if (body.kind == Body::Kind::Text) {
        std::copy_n(body.text.data() + offset, length, m_buffer.data());
    } else if (body.kind == Body::Kind::Pattern) {
        for (std::size_t i = 0; i < length; ++i) m_buffer[i] = pattern_byte(offset + i);
    } else {
        std::span<std::byte> out(reinterpret_cast<std::byte*>(m_buffer.data()), length);
        auto got = m_file->read_at(offset, out);
        // A failed read leaves the buffer empty, which makes write_next() return false.
        m_buffer.resize(got ? *got : 0);
    }
}

bool BodyStream::write_next(httplib::DataSink& sink) {
    using std::chrono::milliseconds;
    if (m_route.break_after && m_sent >= *m_route.break_after) return false;
    if (m_route.stall_after && !m_stalled && m_sent >= *m_route.stall_after) {
        // Set before pausing so that the stall happens once.
        m_stalled = true;
        auto duration =
            m_route.stall_ms ? std::optional(milliseconds(*m_route.stall_ms)) : std::nullopt;
        if (!m_stop.pause(duration)) return false;
    }
    if (m_writes > 0 && m_route.chunk_delay_ms > 0 &&
        !m_stop.pause(milliseconds(m_route.chunk_delay_ms)))
        return false;
    read(m_first + m_sent, next_piece_size());
    if (m_buffer.empty() || !sink.write(m_buffer.data(), m_buffer.size())) return false;
    m_sent += m_buffer.size();
    ++m_writes;
    return true;
}

}  // namespace quenlark::download_server
