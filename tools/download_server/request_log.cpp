/*
 * Keeps received requests in memory and, when a file is open, on disk too. One mutex covers
 * stamping, writing and storing, so both places hold the requests in the same order. Readers get a
 * copy of the list, because a later add may move its elements.
 */
#include "download_server/request_log.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include "download_server/scenario.h"

namespace quenlark::download_server {

std::string RecordedRequest::host_name() const { return host_without_port(host); }

std::optional<std::string> RecordedRequest::header(const std::string& lower_case_name) const {
    // The lookup is exact: "User-Agent" does not find "user-agent".
    auto found = headers.find(lower_case_name);
    if (found == headers.end()) return std::nullopt;
    return found->second;
}

RequestLog::RequestLog(const std::filesystem::path& file) {
    if (!file.empty()) m_file.open(file, std::ios::app);
}

void RequestLog::add(RecordedRequest request) {
    std::lock_guard lock(m_mutex);
    request.received_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    // This must come before the move below empties the request. The flush lets another process
    // read the line at once.
    if (m_file.is_open()) m_file << to_json_line(request) << '\n' << std::flush;
    m_requests.push_back(std::move(request));
}

std::vector<RecordedRequest> RequestLog::all() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::string to_json_line(const RecordedRequest& request) {
    nlohmann::json line = {{"method", request.method},   {"host", request.host},
                           {"path", request.path},       {"query", request.query},
                           {"headers", request.headers}, {"received_ns", request.received_ns}};
    // Invalid UTF-8 becomes U+FFFD instead of throwing, which in add would lose the request from
    // memory too. Newlines inside strings are escaped, so a record stays on one line.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace quenlark::download_server
