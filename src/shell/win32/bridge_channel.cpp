#include "platform/win32/wide_text.h"
#include "shell/assets/private_origin.h"
#include "shell/win32/com_handler.h"
#include "shell/win32/runtime_text.h"
#include "shell/win32/shell_window.h"
#include "shell/win32/web_message.h"

namespace quenlark::shell {

namespace {

using platform::widen;

// A call counts only from a document of the private origin; anything else reaches the
// dispatcher without a key and is refused there.
HRESULT on_message(ShellWindow& shell, ICoreWebView2WebMessageReceivedEventArgs* args) {
    std::string source = taken_text([&](LPWSTR* out) { return args->get_Source(out); });
    // Anything but a string (postMessage of an object) is not a bridge call.
    std::string text = taken_text([&](LPWSTR* out) { return args->TryGetWebMessageAsString(out); });
    auto message = parse_web_message(text);
    if (!message) return S_OK;
    if (!is_private_origin_uri(source)) message->call = Call{};
    // Each document numbers its calls from 1: a reply that outlived its document would
    // settle another call.
    shell.core.dispatcher->dispatch(
        message->call, [&shell, asked_in = shell.document, id = message->id](Result<Json> result) {
            if (shell.document != asked_in || !shell.view) return;
            shell.view->PostWebMessageAsString(widen(encode_web_reply(id, result)).c_str());
        });
    return S_OK;
}

HRESULT on_messages(ShellWindow& shell) {
    return subscribe(shell.view.Get(), &ICoreWebView2::add_WebMessageReceived,
                     IID_ICoreWebView2WebMessageReceivedEventHandler,
                     [&shell](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
                         return on_message(shell, args);
                     });
}

// A new document has no listeners yet, and no calls.
HRESULT on_new_document(ShellWindow& shell) {
    return subscribe(shell.view.Get(), &ICoreWebView2::add_ContentLoading,
                     IID_ICoreWebView2ContentLoadingEventHandler,
                     [&shell](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) {
                         ++shell.document;
                         shell.core.events.clear_listeners();
                         return S_OK;
                     });
}

}  // namespace

Result<void> connect_bridge(ShellWindow& shell, std::function<void()> then) {
    HRESULT added = on_messages(shell);
    if (SUCCEEDED(added)) added = on_new_document(shell);
    if (FAILED(added)) return checked(added, "cannot connect the bridge");
    // The page is loaded only once the script is in place, so that it runs ahead of it.
    auto* injected = make_handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                                  HRESULT, LPCWSTR>(
        IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
        [&shell, then](HRESULT error, LPCWSTR) {
            if (FAILED(error))
                abandon_setup(shell, hresult_text("cannot inject the bridge", error));
            else
                then();
            return S_OK;
        });
    std::wstring script = widen(top_frame_bridge_script(shell.core.context.call_key.text()));
    HRESULT started = shell.view->AddScriptToExecuteOnDocumentCreated(script.c_str(), injected);
    injected->Release();
    return checked(started, "cannot inject the bridge");
}

}  // namespace quenlark::shell
