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

}  // namespace

void guard_navigation(ShellWindow& shell) {
    auto refuse = [](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
        return refuse_foreign(args);
    };
    ICoreWebView2* view = shell.view.Get();
    subscribe(view, &ICoreWebView2::add_NavigationStarting,
              IID_ICoreWebView2NavigationStartingEventHandler, refuse);
    subscribe(view, &ICoreWebView2::add_FrameNavigationStarting,
              IID_ICoreWebView2NavigationStartingEventHandler, refuse);
    // Handled without a new window: no second window opens, whatever the page asks for.
    subscribe(view, &ICoreWebView2::add_NewWindowRequested,
              IID_ICoreWebView2NewWindowRequestedEventHandler,
              [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
                  return args->put_Handled(TRUE);
              });
}

}  // namespace quenlark::shell
