#pragma once
// Every request the server received, in arrival order, kept in memory and optionally
// appended to a file as JSON lines:
//   {"method":"GET","host":"127.0.0.1:4443","path":"/quenlark-desktop.zip","query":"_t=1",
//    "headers":{"user-agent":"...","accept":"*/*"},"received_ns":1734512345678901234}
// Header names are lower case; a repeated header keeps its first value. The time of arrival
// is the system clock's, so that the logs of two servers can be put in one order.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quenlark::download_server {

struct RecordedRequest {
    std::string method;
    std::string host;  // the Host header as sent, with the port
    std::string path;
    std::string query;  // without the "?"
    std::map<std::string, std::string> headers;
    std::int64_t received_ns = 0;  // set by RequestLog::add

    std::string host_name() const;  // without the port
    std::optional<std::string> header(const std::string& lower_case_name) const;
};

class RequestLog {
public:
    // An empty path keeps the log in memory only.
    explicit RequestLog(const std::filesystem::path& file);

    void add(RecordedRequest request);
    std::vector<RecordedRequest> all() const;

private:
    mutable std::mutex m_mutex;
    std::vector<RecordedRequest> m_requests;
    std::ofstream m_file;
};

std::string to_json_line(const RecordedRequest& request);

}  // namespace quenlark::download_server
