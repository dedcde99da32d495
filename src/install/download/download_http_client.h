#pragma once
// The download's HTTP client: GET over HTTP/1.1 and TLS, HTTPS only (redirects included),
// certificates checked against the given roots alone. One client serves one installation.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "install/download/download_proxy.h"
#include "platform/result.h"

namespace quenlark::install {

inline constexpr const char* kDownloadUserAgent = "Quenlark-Installer/1.0";
inline constexpr long kMaxRedirects = 10;

struct HttpClientSettings {
    std::chrono::milliseconds time_limit{};
    std::string ca_pem;  // the only trusted roots
    ProxySettings proxy;
};

// What a response head says that the download acts on. Header values are as sent, without
// the surrounding white space; empty when the header is absent.
struct ResponseHead {
    long status = 0;
    std::optional<std::uint64_t> content_length;
    std::string etag;
    std::string last_modified;
    std::string content_range;
};

// Receives one request's responses as they arrive. Returning false aborts the transfer.
class ResponseHandler {
public:
    virtual ~ResponseHandler() = default;
    // Every complete response head, redirects and informational answers included.
    virtual bool on_head(const ResponseHead& head) = 0;
    // The body of the final response, in the pieces the connection delivers.
    virtual bool on_body(std::span<const std::byte> chunk) = 0;
};

class HttpClient {
public:
    // Fails with the client library's description of the cause.
    static Result<HttpClient> create(const HttpClientSettings& settings);

    HttpClient(HttpClient&&) noexcept;
    HttpClient& operator=(HttpClient&&) noexcept;
    ~HttpClient();

    // Fails with the client library's description of the fault; an abort by the handler is
    // such a fault too. `headers` ("Name: value") go with this request only.
    Result<void> get(const std::string& url, ResponseHandler& handler,
                     const std::vector<std::string>& headers = {});

    struct Session;  // the library's handle and the state of its callbacks

private:
    explicit HttpClient(std::unique_ptr<Session> session);
    std::unique_ptr<Session> m_session;
};

}  // namespace quenlark::install
