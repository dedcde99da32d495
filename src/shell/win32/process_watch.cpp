/*
 * Ends the installer when the web view loses its browser or page process, in a way that depends on
 * how far loading got. Two event handlers share shell.page_loaded: the navigation handler sets it,
 * and the failure handler reads it. Before it is set, the loss goes to abandon_setup; afterwards
 * the process ends on the spot. Both handlers hold the shell by reference, so it must outlive the
 * view's events.
 */
#include <cstdio>
#include <cstdlib>

#include "shell/win32/com_handler.h"
#include "shell/win32/shell_window.h"

namespace quenlark::shell {

namespace {

const char* kind_text(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
    switch (kind) {
        case COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED:
            return "the web view's browser process ended";
        case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED:
            return "the web view's page process ended";
        default:
            return nullptr;  // a helper process: the runtime starts another
    }
}

// The page is the whole interface, close button included: without its process the
// frameless window could not even be closed, so the installer ends instead.
HRESULT on_failed(ShellWindow& shell, ICoreWebView2ProcessFailedEventArgs* args) {
    COREWEBVIEW2_PROCESS_FAILED_KIND kind;
    // A kind that cannot be read is treated like a helper's end: the installer carries on.
    if (FAILED(args->get_ProcessFailedKind(&kind)) || kind_text(kind) == nullptr) return S_OK;
    if (!shell.page_loaded) {
        abandon_setup(shell, kind_text(kind));
        return S_OK;
    }
    std::fprintf(stderr, "Failed to run app: %s\n", kind_text(kind));
    // _Exit runs no destructors or exit handlers and need not flush streams, so buffered output is
    // written out first.
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}

}  // namespace

Result<void> watch_web_process(ShellWindow& shell) {
    HRESULT added = subscribe(shell.view.Get(), &ICoreWebView2::add_ProcessFailed,
                              IID_ICoreWebView2ProcessFailedEventHandler,
                              [&shell](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
                                  return on_failed(shell, args);
                              });
    // Skipped after a failure, so that the result checked below is still the first error.
    if (SUCCEEDED(added))
        added = subscribe(shell.view.Get(), &ICoreWebView2::add_NavigationCompleted,
                          IID_ICoreWebView2NavigationCompletedEventHandler,
                          [&shell](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*) {
                              shell.page_loaded = true;
                              return S_OK;
                          });
    return checked(added, "cannot watch the web view's processes");
}

}  // namespace quenlark::shell
