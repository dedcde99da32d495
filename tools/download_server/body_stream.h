#pragma once
// Sends one response body the way its route says: in chunks of chosen sizes, with pauses,
// breaking or stalling after a number of bytes.

#include <httplib.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "download_server/scenario.h"
#include "download_server/stop_signal.h"
#include "platform/file_io.h"
#include "platform/result.h"

namespace quenlark::download_server {

class BodyStream {
public:
    static Result<BodyStream> open(const Route& route, StopSignal& stop);

    // The whole body's length.
    std::uint64_t total() const { return m_size; }
    // Sends bytes `first` to `last` of the body (a range); `first` must not lie past the end.
    void send_range(std::uint64_t first, std::uint64_t last) {
        m_first = first;
        m_end = std::min(last + 1, m_size);
    }
    std::uint64_t last() const { return end() - 1; }
    // What this answer sends.
    std::uint64_t size() const { return end() - m_first; }
    bool finished() const { return m_sent >= size(); }
    // The route's break has come.
    bool broken() const { return m_route.break_after && m_sent >= *m_route.break_after; }
    // Sends the next piece; false ends the connection (a break, a stop, a lost client).
    bool write_next(httplib::DataSink& sink);

private:
    BodyStream(const Route& route, StopSignal& stop) : m_route(route), m_stop(stop) {}
    std::uint64_t end() const { return m_end.value_or(m_size); }
    std::size_t next_piece_size() const;
    void read(std::uint64_t offset, std::size_t length);

    Route m_route;
    StopSignal& m_stop;
    std::optional<platform::InputFile> m_file;
    std::uint64_t m_size = 0;
    std::uint64_t m_first = 0;
    std::optional<std::uint64_t> m_end;  // none: the end of the body
    std::uint64_t m_sent = 0;            // in this answer
    std::size_t m_writes = 0;
    bool m_stalled = false;
    std::vector<char> m_buffer;
};

}  // namespace quenlark::download_server
