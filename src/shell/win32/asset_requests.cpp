/*
 * Answers the web view's requests for the private origin with assets held by the application
 * context. serve_assets registers a URI filter and then an event handler. For each matching
 * request the handler finds the path, gets a status, type and body from the asset server, and
 * wraps them in a response object made by the stored environment. That environment must therefore
 * be set before the first request arrives.
 */
#include <windows.h>
// The memory stream needs the types above.
#include <shlwapi.h>

#include "platform/win32/wide_text.h"
#include "shell/assets/asset_server.h"
#include "shell/assets/private_origin.h"
#include "shell/identity.h"
#include "shell/win32/com_adopt.h"
#include "shell/win32/com_handler.h"
#include "shell/win32/runtime_text.h"
#include "shell/win32/shell_window.h"

namespace quenlark::shell {

namespace {

using platform::widen;

// Gives only the text beside the status. Any status other than 200 and 404 gets the last phrase,
// while its number is passed on unchanged.
const wchar_t* reason_phrase(int status) {
    switch (status) {
        case 200:
            return L"OK";
        case 404:
            return L"Not Found";
        default:
            return L"Internal Server Error";
    }
}

AssetResponse answer(const ShellWindow& shell, ICoreWebView2WebResourceRequest* request) {
    std::optional<std::string> path =
        private_request_path(taken_text([&](LPWSTR* out) { return request->get_Uri(out); }));
    // A URI that yields no path gets a plain 404 here, and the asset server is not asked.
    if (!path) {
        std::string text = "no such origin";
        return {404, "", "text/plain", std::vector<std::uint8_t>(text.begin(), text.end())};
    }
    return serve_asset(shell.core.context.assets, *path);
}

HRESULT on_request(ShellWindow& shell, ICoreWebView2WebResourceRequestedEventArgs* args) {
    ComPtr<ICoreWebView2WebResourceRequest> request;
    // Returning without a response leaves the request to the runtime's default handling.
    if (FAILED(args->get_Request(&request))) return S_OK;
    AssetResponse served = answer(shell, request.Get());
    ComPtr<IStream> body;
    // The stream holds its own copy of the bytes, so `served` may go out of scope while the
    // runtime is still reading the body. The stream is created with a reference already counted,
    // hence adopt.
    adopt(body, ::SHCreateMemStream(served.body.data(), static_cast<UINT>(served.body.size())));
    ComPtr<ICoreWebView2WebResourceResponse> response;
    std::wstring headers = widen("Content-Type: " + served.mime_type);
    HRESULT made = shell.environment->CreateWebResourceResponse(
        body.Get(), served.status, reason_phrase(served.status), headers.c_str(), &response);
    // If no response could be made, its error code is returned and none is set.
    return SUCCEEDED(made) ? args->put_Response(response.Get()) : made;
}

// Only the private origin's requests: the web view's own and its workers' (where the runtime
// can tell them apart), none of which reaches the network.
HRESULT add_filter(ICoreWebView2* view) {
    std::wstring filter = widen(std::string(kPrivateOrigin) + "/*");
    ComPtr<ICoreWebView2_22> kinds;
    if (SUCCEEDED(view->QueryInterface(IID_ICoreWebView2_22, &kinds)))
        return kinds->AddWebResourceRequestedFilterWithRequestSourceKinds(
            filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL,
            COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL);
    // Fallback for a runtime without the newer interface; this form cannot name the request
    // sources.
    return view->AddWebResourceRequestedFilter(filter.c_str(),
                                               COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
}

}  // namespace

// Every request under the private origin is answered here, from memory.
Result<void> serve_assets(ShellWindow& shell) {
    // Without a filter the runtime raises no request event, so a failed filter skips the
    // subscription. `added` carries the first error to the check at the end.
    HRESULT added = add_filter(shell.view.Get());
    if (SUCCEEDED(added))
        added =
            subscribe(shell.view.Get(), &ICoreWebView2::add_WebResourceRequested,
                      IID_ICoreWebView2WebResourceRequestedEventHandler,
                      [&shell](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
                          return on_request(shell, args);
                      });
    return checked(added, "cannot serve the page");
}

}  // namespace quenlark::shell
