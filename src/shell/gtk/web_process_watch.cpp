#include <cstdio>
#include <cstdlib>

#include "shell/gtk/shell_window.h"

namespace quenlark::shell {

namespace {

const char* reason_text(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
        case WEBKIT_WEB_PROCESS_CRASHED:
            return "crashed";
        case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
            return "exceeded its memory limit";
        case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
            return "was ended";
    }
    return "ended";
}

void on_first_load(WebKitWebView*, WebKitLoadEvent load_event, gpointer started) {
    if (load_event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(started) = true;
}

// The page is the whole interface, close button included: without its process the
// frameless window could not even be closed, so the installer ends instead.
void on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer started) {
    const char* prefix =
        *static_cast<bool*>(started) ? "Failed to run app: " : "Failed to setup app: ";
    std::fprintf(stderr, "%sthe web view's process %s\n", prefix, reason_text(reason));
    std::fflush(nullptr);
    std::quick_exit(EXIT_FAILURE);
}

}  // namespace

void watch_web_process(WebKitWebView* view) {
    auto* started = new bool(false);  // lives as long as the view
    g_signal_connect(view, "load-changed", G_CALLBACK(on_first_load), started);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_terminated), started);
}

}  // namespace quenlark::shell
