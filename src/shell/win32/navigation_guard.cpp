#include "platform/win32/wide_text.h"
#include "shell/private_origin.h"
#include "shell/win32/com_handler.h"
#include "shell/win32/shell_window.h"

namespace quenlark::shell {

namespace {

// Every navigation of every frame stays inside the private origin: other sites, files
// dropped on the window, "data:" and "about:" documents are refused.
HRESULT refuse_foreign(ICoreWebView2NavigationStartingEventArgs* args) {
    LPWSTR uri = nullptr;
    bool ours = SUCCEEDED(args->get_Uri(&uri)) && uri != nullptr &&
                is_private_origin_uri(platform::narrow(uri));
    CoTaskMemFree(uri);
    return ours ? S_OK : args->put_Cancel(TRUE);
}

ICoreWebView2NavigationStartingEventHandler* navigation_handler() {
    return make_handler<ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*,
                        ICoreWebView2NavigationStartingEventArgs*>(
        IID_ICoreWebView2NavigationStartingEventHandler,
        [](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
            return refuse_foreign(args);
        });
}

}  // namespace

void guard_navigation(ShellWindow& shell) {
    EventRegistrationToken token;
    auto* pages = navigation_handler();
    shell.view->add_NavigationStarting(pages, &token);
    pages->Release();
    auto* frames = navigation_handler();
    shell.view->add_FrameNavigationStarting(frames, &token);
    frames->Release();
    // Handled without a new window: no second window opens, whatever the page asks for.
    auto* windows = make_handler<ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*,
                                 ICoreWebView2NewWindowRequestedEventArgs*>(
        IID_ICoreWebView2NewWindowRequestedEventHandler,
        [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
            return args->put_Handled(TRUE);
        });
    shell.view->add_NewWindowRequested(windows, &token);
    windows->Release();
}

}  // namespace quenlark::shell
