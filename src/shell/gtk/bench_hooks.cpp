#include <chrono>
#include <cstdio>

#include "shell/gtk/shell_window.h"

namespace quenlark::shell {

#if QUENLARK_BENCH_HOOKS
namespace {

// Prints the monotonic clock when the page's DOMContentLoaded fires, for the start-up
// benchmark to compare with the moment it started the process.
void on_dom_ready(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer) {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::fprintf(
        stderr, "bench dom-content-loaded %lld\n",
        static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    std::fflush(stderr);
}

}  // namespace

void add_bench_hooks(WebKitUserContentManager* content) {
    webkit_user_content_manager_register_script_message_handler(content, "quenlarkBench");
    g_signal_connect(content, "script-message-received::quenlarkBench", G_CALLBACK(on_dom_ready),
                     nullptr);
    WebKitUserScript* script = webkit_user_script_new(
        "document.addEventListener('DOMContentLoaded', () => "
        "window.webkit.messageHandlers.quenlarkBench.postMessage('ready'));",
        WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
        nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}
#else
void add_bench_hooks(WebKitUserContentManager*) {}
#endif

}  // namespace quenlark::shell
