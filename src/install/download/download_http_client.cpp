#include "install/download/download_http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>
#include <utility>

#include "log/install_log.h"
#include "log/redaction.h"
#include "platform/proxy_rules.h"

namespace quenlark::install {

struct HttpClient::Session {
    CURL* curl = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    ResponseHandler* handler = nullptr;
    ProxySettings proxy;
    std::chrono::milliseconds time_limit{};
    bool in_head = false;          // a status line was seen and its blank line not yet
    bool answered = false;         // a head arrived in this attempt
    ResponseHead head;             // the head being read, then the last one read
    std::uint64_t body_bytes = 0;  // of the final response in this attempt, for the log
    std::string range;             // the request's Range header, for the log

    ~Session() {
        if (curl != nullptr) curl_easy_cleanup(curl);
    }
};

namespace {

// The library's text for the code, then its detail for this transfer when it has one.
std::string describe(CURLcode code, const char* detail) {
    std::string text = curl_easy_strerror(code);
    if (detail != nullptr && *detail != '\0' && text != detail) text += std::string(": ") + detail;
    return text;
}

// Curl wants process-wide set-up once, before the first handle, on any thread.
CURLcode global_init() {
    static const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
    return code;
}

std::optional<std::uint64_t> content_length(CURL* curl) {
    curl_off_t length = -1;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK ||
        length < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(length);
}

bool same_name(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view blank = " \t\r\n";
    auto first = text.find_first_not_of(blank);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blank) - first + 1);
}

// Keeps the fields a resumed transfer needs.
void note_field(ResponseHead& head, std::string_view line) {
    auto colon = line.find(':');
    if (colon == std::string_view::npos) return;
    std::string_view name = line.substr(0, colon);
    std::string value(trimmed(line.substr(colon + 1)));
    if (same_name(name, "ETag")) head.etag = std::move(value);
    if (same_name(name, "Last-Modified")) head.last_modified = std::move(value);
    if (same_name(name, "Content-Range")) head.content_range = std::move(value);
}

// Heads are told apart by their status line and end at the blank line; trailers of a
// chunked body have no status line and are skipped.
size_t on_header_line(char* data, size_t size, size_t count, void* user) {
    auto& session = *static_cast<HttpClient::Session*>(user);
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        session.in_head = true;
        session.head = {};
    } else if (session.in_head && (line == "\r\n" || line == "\n")) {
        session.in_head = false;
        session.answered = true;
        curl_easy_getinfo(session.curl, CURLINFO_RESPONSE_CODE, &session.head.status);
        session.head.content_length = content_length(session.curl);
        if (!session.handler->on_head(session.head)) return 0;
    } else if (session.in_head) {
        note_field(session.head, line);
    }
    return line.size();
}

bool is_redirect(long status) { return status >= 300 && status < 400; }

size_t on_body_bytes(char* data, size_t size, size_t count, void* user) {
    auto& session = *static_cast<HttpClient::Session*>(user);
    std::span<const std::byte> chunk(reinterpret_cast<const std::byte*>(data), size * count);
    // A redirect's own body is nobody's business; its head has told the handler enough.
    if (is_redirect(session.head.status)) return chunk.size();
    session.body_bytes += chunk.size();
    return session.handler->on_body(chunk) ? chunk.size() : 0;
}

struct HeaderList {
    curl_slist* items = nullptr;
    ~HeaderList() { curl_slist_free_all(items); }
};

struct Options {
    CURL* curl;
    CURLcode failed = CURLE_OK;

    template <class Value>
    Options& set(CURLoption option, Value value) {
        if (failed == CURLE_OK) failed = curl_easy_setopt(curl, option, value);
        return *this;
    }
};

CURLcode configure(HttpClient::Session& session, const HttpClientSettings& settings) {
    curl_blob roots{const_cast<char*>(settings.ca_pem.data()), settings.ca_pem.size(),
                    CURL_BLOB_COPY};
    Options options{session.curl};
    options.set(CURLOPT_NOSIGNAL, 1L)
        .set(CURLOPT_ERRORBUFFER, session.error)
        .set(CURLOPT_HTTPGET, 1L)
        .set(CURLOPT_HTTP_VERSION, long{CURL_HTTP_VERSION_1_1})
        // HTTPS only, also after a redirect: a redirect never downgrades to plain HTTP.
        .set(CURLOPT_PROTOCOLS_STR, "https")
        .set(CURLOPT_REDIR_PROTOCOLS_STR, "https")
        // Redirects are followed here, not by the library: each target gets its own proxy.
        .set(CURLOPT_FOLLOWLOCATION, 0L)
        .set(CURLOPT_USERAGENT, kDownloadUserAgent)
        // The body is stored as it arrives; no content encoding is asked for or undone.
        .set(CURLOPT_HTTP_CONTENT_DECODING, 0L)
        .set(CURLOPT_SSL_VERIFYPEER, 1L)
        .set(CURLOPT_SSL_VERIFYHOST, 2L)
        // Only the given roots: no CA file or directory of the system.
        .set(CURLOPT_CAINFO_BLOB, &roots)
        .set(CURLOPT_CAINFO, static_cast<const char*>(nullptr))
        .set(CURLOPT_CAPATH, static_cast<const char*>(nullptr))
        .set(CURLOPT_PROXY_CAINFO_BLOB, &roots)
        .set(CURLOPT_PROXY_CAINFO, static_cast<const char*>(nullptr))
        .set(CURLOPT_PROXY_CAPATH, static_cast<const char*>(nullptr))
        .set(CURLOPT_PROXY, settings.proxy.proxy.c_str())
        .set(CURLOPT_NOPROXY, settings.proxy.no_proxy.c_str())
        // A proxy's own "200 Connection established" must not pass for the server's head.
        .set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L)
        .set(CURLOPT_HEADERFUNCTION, on_header_line)
        .set(CURLOPT_HEADERDATA, &session)
        .set(CURLOPT_WRITEFUNCTION, on_body_bytes)
        .set(CURLOPT_WRITEDATA, &session);
    return options.failed;
}

std::string seconds_since(std::chrono::steady_clock::time_point start) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s",
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return text;
}

// One line per attempt: what was asked, through what, and what came back.
void log_attempt(const HttpClient::Session& session, const std::string& url,
                 const std::string& proxy, CURLcode code,
                 std::chrono::steady_clock::time_point start) {
    std::string line = "GET " + url + (session.range.empty() ? "" : " (" + session.range + ")") +
                       " via " + (proxy.empty() ? "direct" : log::proxy_for_log(proxy)) + ": ";
    line += session.answered ? "status " + std::to_string(session.head.status) : "no answer";
    if (!session.head.etag.empty()) line += ", ETag " + session.head.etag;
    line += ", " + std::to_string(session.body_bytes) + " bytes in " + seconds_since(start);
    if (code != CURLE_OK) line += ", " + describe(code, session.error);
    log::event(line);
}

// A proxy that cannot be reached lets the next one of the list be tried, as browsers do;
// any other failure is the server's or the proxy's answer.
bool proxy_unreachable(CURLcode code) {
    return code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_PROXY;
}

// One request to one address, through the first of its proxies that can be reached. The
// deadline covers every redirect of the request: the connect phase gets no shorter limit of
// its own than the whole transfer.
CURLcode perform(HttpClient::Session& session, const std::string& url,
                 std::chrono::steady_clock::time_point deadline) {
    using namespace std::chrono;
    std::vector<std::string> proxies = proxy_for(session.proxy, url);
    log::event("proxy for " + platform::url_host(url) + ": " +
               proxy_choice_text(session.proxy, proxies));
    CURLcode code = CURLE_OK;
    for (std::size_t i = 0; i < proxies.size(); ++i) {
        auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        if (left <= 0) return CURLE_OPERATION_TIMEDOUT;
        Options options{session.curl};
        options.set(CURLOPT_TIMEOUT_MS, static_cast<long>(left))
            .set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(left))
            .set(CURLOPT_PROXY, proxies[i].c_str())
            .set(CURLOPT_URL, url.c_str());
        if (options.failed != CURLE_OK) return options.failed;
        session.in_head = false;
        session.answered = false;
        session.head = {};
        session.error[0] = '\0';
        session.body_bytes = 0;
        auto started = steady_clock::now();
        code = curl_easy_perform(session.curl);
        log_attempt(session, url, proxies[i], code, started);
        if (!proxy_unreachable(code) || session.answered || proxies[i].empty()) return code;
    }
    return code;
}

// Where the last answer sends the request next; empty when it is no redirect to follow.
std::string redirect_target(HttpClient::Session& session) {
    char* target = nullptr;
    if (!is_redirect(session.head.status) ||
        curl_easy_getinfo(session.curl, CURLINFO_REDIRECT_URL, &target) != CURLE_OK ||
        target == nullptr)
        return {};
    return target;
}

CURLcode follow_redirects(HttpClient::Session& session, const std::string& url) {
    auto deadline = std::chrono::steady_clock::now() + session.time_limit;
    std::string target = url;
    for (long redirects = 0;; ++redirects) {
        if (CURLcode code = perform(session, target, deadline); code != CURLE_OK) return code;
        target = redirect_target(session);
        if (target.empty()) return CURLE_OK;
        if (redirects == kMaxRedirects) {
            std::snprintf(session.error, sizeof session.error, "Maximum (%ld) redirects followed",
                          kMaxRedirects);
            return CURLE_TOO_MANY_REDIRECTS;
        }
    }
}

}  // namespace

HttpClient::HttpClient(std::unique_ptr<Session> session) : m_session(std::move(session)) {}
HttpClient::HttpClient(HttpClient&&) noexcept = default;
HttpClient& HttpClient::operator=(HttpClient&&) noexcept = default;
HttpClient::~HttpClient() = default;

Result<HttpClient> HttpClient::create(const HttpClientSettings& settings) {
    if (CURLcode code = global_init(); code != CURLE_OK) return fail(describe(code, nullptr));
    auto session = std::make_unique<Session>();
    session->curl = curl_easy_init();
    if (session->curl == nullptr) return fail(describe(CURLE_FAILED_INIT, nullptr));
    if (CURLcode code = configure(*session, settings); code != CURLE_OK)
        return fail(describe(code, session->error));
    session->proxy = settings.proxy;
    session->time_limit = settings.time_limit;
    return HttpClient(std::move(session));
}

Result<void> HttpClient::get(const std::string& url, ResponseHandler& handler,
                             const std::vector<std::string>& headers) {
    HeaderList list;
    for (const std::string& header : headers) {
        curl_slist* longer = curl_slist_append(list.items, header.c_str());
        if (longer == nullptr) return fail(describe(CURLE_OUT_OF_MEMORY, nullptr));
        list.items = longer;
    }
    Session& session = *m_session;
    session.handler = &handler;
    session.range.clear();
    for (const std::string& header : headers)
        if (header.starts_with("Range:")) session.range = header;
    CURLcode code = curl_easy_setopt(session.curl, CURLOPT_HTTPHEADER, list.items);
    // The proxy is asked per address: a configuration script may send each host its own way.
    if (code == CURLE_OK) code = follow_redirects(session, url);
    // The list dies here; the next request must not send it again.
    curl_easy_setopt(session.curl, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
    session.handler = nullptr;
    if (code != CURLE_OK) return fail(describe(code, session.error));
    return {};
}

}  // namespace quenlark::install
