#include "shell/assets/private_origin.h"
#include "shell/win32/com_handler.h"
#include "shell/win32/runtime_text.h"
#include "shell/win32/shell_window.h"

namespace quenlark::shell {

namespace {

bool is_private(ICoreWebView2NavigationStartingEventArgs* args) {
    return is_private_origin_uri(taken_text([&](LPWSTR* out) { return args->get_Uri(out); }));
}

// Every navigation of every frame stays inside the private origin: other sites, files
// dropped on the window, "data:" and "about:" documents are refused.
HRESULT refuse_foreign(ICoreWebView2NavigationStartingEventArgs* args) {
    return is_private(args) ? S_OK : args->put_Cancel(TRUE);
}

// The page is loaded once. A reload (F5, Ctrl+R, the context menu) would start a new document
// while the old one's calls are still running; the wizard keeps its state in the page, so
// there is nothing a reload could mend.
HRESULT refuse_all_but_the_first(ShellWindow& shell,
                                 ICoreWebView2NavigationStartingEventArgs* args) {
    if (shell.page_requested || !is_private(args)) return args->put_Cancel(TRUE);
    shell.page_requested = true;
    return S_OK;
}

}  // namespace

Result<void> guard_navigation(ShellWindow& shell) {
    ICoreWebView2* view = shell.view.Get();
    HRESULT added =
        subscribe(view, &ICoreWebView2::add_NavigationStarting,
                  IID_ICoreWebView2NavigationStartingEventHandler,
                  [&shell](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                      return refuse_all_but_the_first(shell, args);
                  });
    if (SUCCEEDED(added))
        added = subscribe(view, &ICoreWebView2::add_FrameNavigationStarting,
                          IID_ICoreWebView2NavigationStartingEventHandler,
                          [](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                              return refuse_foreign(args);
                          });
    // Handled without a new window: no second window opens, whatever the page asks for.
    if (SUCCEEDED(added))
        added = subscribe(view, &ICoreWebView2::add_NewWindowRequested,
                          IID_ICoreWebView2NewWindowRequestedEventHandler,
                          [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
                              return args->put_Handled(TRUE);
                          });
    return checked(added, "cannot guard the web view's navigation");
}

}  // namespace quenlark::shell
