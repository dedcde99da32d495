/*
 * Answers the web view's requests for the private scheme from the asset table. serve_assets
 * registers on_request with its own copy of the table. For each request, on_request has answer
 * choose the status, type and body, then wraps these in a WebKit response and finishes the request
 * in the same call.
 */
#include <libsoup/soup.h>

#include "shell/assets/asset_server.h"
#include "shell/gtk/shell_window.h"
#include "shell/identity.h"

namespace quenlark::shell {

namespace {

AssetResponse answer(AssetTable assets, WebKitURISchemeRequest* request) {
    // The flag leaves percent escapes alone, so serve_asset gets "/a%20b" and not "/a b". A URI
    // that does not parse gives null and ends in the 404 below.
    GUri* uri =
        g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr);
    bool ours =
        uri != nullptr && g_strcmp0(g_uri_get_host(uri), std::string(kPrivateHost).c_str()) == 0;
    // Copied now, because the unref below frees the string that the URI owns.
    std::string path = uri != nullptr ? g_uri_get_path(uri) : "";
    if (uri != nullptr) g_uri_unref(uri);
    if (!ours) {
        std::string text = "no such origin";
        return {404, "", "text/plain", std::vector<std::uint8_t>(text.begin(), text.end())};
    }
    return serve_asset(assets, path);
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
    AssetTable assets = *static_cast<AssetTable*>(data);
    auto started = std::chrono::steady_clock::now();
    AssetResponse served = answer(assets, request);
    bench_mark_asset(served.key, started);

    // g_bytes_new copies the body, so WebKit can go on reading the stream after served is gone.
    GBytes* bytes = g_bytes_new(served.body.data(), served.body.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(served.body.size()));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(served.status), nullptr);
    webkit_uri_scheme_response_set_content_type(response, served.mime_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", served.mime_type.c_str());
    // The response takes ownership of the headers, so they are not released here.
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

}  // namespace

void serve_assets(WebKitWebContext* web_context, AssetTable assets) {
    std::string scheme(kPrivateScheme);
    // The table copy has no destroy notify and so stays valid for every later request.
    webkit_web_context_register_uri_scheme(web_context, scheme.c_str(), on_request,
                                           new AssetTable(assets), nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace quenlark::shell
