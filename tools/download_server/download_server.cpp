/*
 * Runs an HTTP library server on loopback whose single catch-all handler looks up a route for each
 * GET request and answers as that route says. A request is recorded, matched, perhaps held back,
 * and then counted; the count picks the entity tag and whether the answer breaks or stalls. The
 * body goes out after the handler has returned, through a provider that pulls pieces from a
 * BodyStream. Handlers run on the library's threads, so the counts have their own mutex, and
 * stop() has to end pauses before it waits for them.
 */
#include "download_server/download_server.h"

#include <httplib.h>

#include <cctype>
#include <csignal>
#include <memory>

#include "download_server/body_stream.h"
#include "download_server/range_request.h"

namespace quenlark::download_server {
namespace {

constexpr const char* kListenAddress = "127.0.0.1";
constexpr const char* kBodyType = "application/octet-stream";

// The HTTP library files the connection's addresses among the request headers.
bool is_connection_detail(const std::string& name) {
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
           name == "LOCAL_PORT";
}

RecordedRequest record_of(const httplib::Request& request) {
    RecordedRequest record{request.method, request.get_header_value("Host"), request.path, "", {}};
    if (auto mark = request.target.find('?'); mark != std::string::npos)
        record.query = request.target.substr(mark + 1);
    for (const auto& [name, value] : request.headers) {
        if (is_connection_detail(name)) continue;
        std::string lower = name;
        // Lower case lets later lookups such as header("range") work however the client spelled
        // the name. The cast to unsigned char is needed because tolower() is undefined for
        // negative values.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        record.headers.emplace(lower, value);
    }
    return record;
}

std::string replace_port(std::string text, int port) {
    for (auto at = text.find("{port}"); at != std::string::npos; at = text.find("{port}"))
        text.replace(at, 6, std::to_string(port));
    return text;
}

// The library calls the provider after the handler has returned, so the lambdas share ownership of
// the stream. They ignore the offset they are given, as the stream keeps its own position.
void provide_body(std::shared_ptr<BodyStream> stream, Framing framing,
                  httplib::Response& response) {
    switch (framing) {
        case Framing::ContentLength:
            response.set_content_provider(
                stream->size(), kBodyType,
                [stream](std::size_t, std::size_t, httplib::DataSink& sink) {
                    return stream->write_next(sink);
                });
            break;
        case Framing::Chunked:
            response.set_chunked_content_provider(
                kBodyType, [stream](std::size_t, httplib::DataSink& sink) {
                    if (!stream->finished() && !stream->write_next(sink)) return false;
                    // A break at the very end loses only the last, empty chunk.
                    if (stream->finished() && stream->broken()) return false;
                    if (stream->finished()) sink.done();
                    return true;
                });
            break;
        case Framing::Close:
            // Ending the provider with false closes the connection at once, which is what
            // ends such a body; done() would leave it open until the keep-alive time ends.
            response.set_content_provider(
                kBodyType, [stream](std::size_t, httplib::DataSink& sink) {
                    return !stream->finished() && stream->write_next(sink);
                });
            break;
    }
}

// The route as its answer number `number` (from 0) goes: breaks and stalls only while
// `break_times` lasts.
Route nth_answer(const Route& route, std::size_t number) {
    // A copy, because the route itself serves later answers too. With break_times 2, answers 0 and
    // 1 keep their break and stall, and answer 2 onwards goes through whole.
    Route served = route;
    if (route.break_times && number >= *route.break_times) {
        served.break_after.reset();
        served.stall_after.reset();
    }
    return served;
}

std::string nth_etag(const Route& route, std::size_t number) {
    if (route.etags.empty()) return {};
    // The last tag repeats: with two tags, answer 0 gets the first, and answer 1 and all later
    // ones the second.
    return route.etags[std::min(number, route.etags.size() - 1)];
}

// A range asked for under a current validator becomes a 206 from its first byte; false when
// it starts past the end and the answer (416) is complete already.
bool apply_range(const RecordedRequest& request, const std::string& etag, const Route& route,
                 BodyStream& stream, httplib::Response& response) {
    auto range = requested_range(request, etag, route.last_modified, !route.ignores_if_range);
    if (!range) return true;
    if (range->first >= stream.total()) {
        response.status = 416;
        response.set_header("Content-Range", "bytes */" + std::to_string(stream.total()));
        response.set_content("", kBodyType);
        return false;
    }
    // The stream cuts the range to the body, so the header takes its end from stream.last():
    // "bytes=900-5000" of 1000 bytes is answered as "bytes 900-999/1000".
    stream.send_range(range->first, range->last.value_or(stream.total() - 1));
    response.status = 206;
    response.set_header("Content-Range",
                        content_range(range->first, stream.last(), stream.total()));
    return true;
}

std::unique_ptr<httplib::Server> make_server(const ServerOptions& options) {
    if (options.certificate.empty()) return std::make_unique<httplib::Server>();
    return std::make_unique<httplib::SSLServer>(options.certificate.c_str(),
                                                options.private_key.c_str());
}

}  // namespace

// m_log must read the member, as the parameter has been moved from by then; this relies on
// m_options being declared before m_log.
DownloadServer::DownloadServer(ServerOptions options)
    : m_options(std::move(options)), m_log(m_options.request_log) {}

DownloadServer::~DownloadServer() { stop(); }

Result<std::unique_ptr<DownloadServer>> DownloadServer::start(ServerOptions options) {
    // TLS writes to a client that hung up raise SIGPIPE; in a test process that would end
    // every other test with it.
    std::signal(SIGPIPE, SIG_IGN);
    std::unique_ptr<DownloadServer> server(new DownloadServer(std::move(options)));
    server->m_server = make_server(server->m_options);
    if (!server->m_server->is_valid()) return fail("cannot load the certificate or key");
    // In seconds: how long a worker waits on an idle connection for another request, and so how
    // long such a connection can hold up stop().
    server->m_server->set_keep_alive_timeout(1);
    server->m_server->Get(
        ".*", [raw = server.get()](const httplib::Request& request, httplib::Response& response) {
            raw->handle(request, response);
        });
    int port = server->m_options.port;
    if (port == 0) {
        port = server->m_server->bind_to_any_port(kListenAddress);
    } else if (!server->m_server->bind_to_port(kListenAddress, port)) {
        port = -1;
    }
    if (port <= 0) return fail("cannot listen on " + std::string(kListenAddress));
    // Set before the listener thread starts, since handlers read it for redirects. The socket is
    // already bound here, so the caller learns the real port even when 0 was asked for.
    server->m_port = port;
    server->m_listener = std::thread([raw = server.get()] { raw->m_server->listen_after_bind(); });
    return server;
}

void DownloadServer::stop() {
    // Makes a second call do nothing, so the destructor may follow an explicit stop().
    if (!m_listener.joinable()) return;
    m_stop.stop();
    m_server->stop();
    m_listener.join();
}

void DownloadServer::handle(const httplib::Request& request, httplib::Response& response) {
    // The library would answer a Range by itself from what it parsed; here the route decides.
    const_cast<httplib::Request&>(request).ranges.clear();
    RecordedRequest record = record_of(request);
    const Route* route =
        m_options.scenario.match(record.host, record.path, [this](const Route& candidate) {
            // Only reads the count; answer() raises it. With `answers` 2, the route is accepted at
            // counts 0 and 1 and turned down from 2 on.
            return !candidate.answers || answers_given(candidate) < *candidate.answers;
        });
    // Logged before the lookup result is checked and before any pause, so requests without a route
    // are recorded too.
    m_log.add(record);
    if (route == nullptr) {
        response.status = 404;
        response.set_content("no route", "text/plain");
        return;
    }
    if (route->stall_before_head_ms > 0 &&
        !m_stop.pause(std::chrono::milliseconds(route->stall_before_head_ms)))
        return;
    answer(*route, record, response);
}

std::size_t DownloadServer::answer_number(const Route& route) {
    std::lock_guard lock(m_answers_mutex);
    // The key is the route's address, so the scenario's routes must stay in place while the server
    // runs, and a copy from nth_answer() must never be passed here.
    return m_answers[&route]++;
}

std::size_t DownloadServer::answers_given(const Route& route) {
    std::lock_guard lock(m_answers_mutex);
    return m_answers[&route];
}

void DownloadServer::answer(const Route& route, const RecordedRequest& request,
                            httplib::Response& response) {
    std::size_t number = answer_number(route);
    response.status = route.status;
    if (!route.redirect.empty())
        response.set_header("Location", replace_port(route.redirect, m_port));
    // Such a route refuses every ranged request with a fixed status, without validators or body.
    // The answer has been counted already.
    if (route.range_status != 0 && request.header("range")) {
        response.status = route.range_status;
        response.set_content("", kBodyType);
        return;
    }
    std::string etag = nth_etag(route, number);
    if (!etag.empty()) response.set_header("ETag", etag);
    if (!route.last_modified.empty()) response.set_header("Last-Modified", route.last_modified);
    auto stream = BodyStream::open(nth_answer(route, number), m_stop);
    if (!stream) {
        response.status = 500;
        response.set_content(stream.error(), "text/plain");
        return;
    }
    // Must come before size() is used below, because a range changes it. A route with another
    // status than 200 sends its body uncut.
    if (route.ranges && route.status == 200 &&
        !apply_range(request, etag, route, *stream, response))
        return;
    if (stream->size() == 0 && route.framing == Framing::ContentLength) {
        response.set_content("", kBodyType);
        return;
    }
    provide_body(std::make_shared<BodyStream>(std::move(*stream)), route.framing, response);
}

}  // namespace quenlark::download_server
