#pragma once
// A local HTTPS (or plain HTTP) server on 127.0.0.1 that answers as its scenario says and
// records every request. Used by the download tests, the benchmark and the demo.

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "download_server/request_log.h"
#include "download_server/scenario.h"
#include "download_server/stop_signal.h"
#include "platform/result.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace quenlark::download_server {

struct ServerOptions {
    Scenario scenario;
    // Both empty: plain HTTP.
    std::filesystem::path certificate;
    std::filesystem::path private_key;
    std::filesystem::path request_log;  // empty: in memory only
    int port = 0;                       // 0: any free port
};

class DownloadServer {
public:
    // Listening when it returns.
    static Result<std::unique_ptr<DownloadServer>> start(ServerOptions options);
    ~DownloadServer();

    int port() const { return m_port; }
    std::vector<RecordedRequest> requests() const { return m_log.all(); }
    // Ends pauses, closes the listener and waits for the handlers. Also done on destruction.
    void stop();

private:
    explicit DownloadServer(ServerOptions options);
    void handle(const httplib::Request& request, httplib::Response& response);
    void answer(const Route& route, const RecordedRequest& request, httplib::Response& response);
    // 0 for the route's first answer, then 1, 2, ...
    std::size_t answer_number(const Route& route);
    std::size_t answers_given(const Route& route);

    ServerOptions m_options;
    RequestLog m_log;
    StopSignal m_stop;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_listener;
    int m_port = 0;
    std::mutex m_answers_mutex;
    std::map<const Route*, std::size_t> m_answers;
};

}  // namespace quenlark::download_server
