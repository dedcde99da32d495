#include <chrono>
#include <cstdio>

#include "shell/gtk/shell_window.h"

namespace quenlark::shell {

#if QUENLARK_BENCH_HOOKS
namespace {

// What the page reports, for the benchmarks to read from standard error with the monotonic
// clock: "bench dom-content-loaded NS" when DOMContentLoaded fires (the start-up benchmark
// compares it with the moment it started the process), "bench draws COUNT NS" once a second,
// the background's draw calls so far (the idle frame-rate benchmark), and with the first draw
// "bench renderer NAME NS", the renderer as the page sees it.
constexpr const char* kPageReports = R"js(
  const report = (text) => window.webkit.messageHandlers.quenlarkBench.postMessage(text);
  document.addEventListener('DOMContentLoaded', () => report('dom-content-loaded'));
  let draws = 0;
  if (window.WebGL2RenderingContext) {
    const drawArrays = WebGL2RenderingContext.prototype.drawArrays;
    WebGL2RenderingContext.prototype.drawArrays = function (...args) {
      if (draws === 0) report('renderer ' + (window.quenlarkSoftwareRenderer ?? this.getParameter(this.RENDERER)));
      draws += 1;
      return drawArrays.apply(this, args);
    };
  }
  setInterval(() => report('draws ' + draws), 1000);
)js";

void on_report(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
    std::fprintf(
        stderr, "bench %s %lld\n", text,
        static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    std::fflush(stderr);
    g_free(text);
}

}  // namespace

void add_bench_hooks(WebKitUserContentManager* content) {
    webkit_user_content_manager_register_script_message_handler(content, "quenlarkBench");
    g_signal_connect(content, "script-message-received::quenlarkBench", G_CALLBACK(on_report),
                     nullptr);
    WebKitUserScript* script =
        webkit_user_script_new(kPageReports, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}
#else
void add_bench_hooks(WebKitUserContentManager*) {}
#endif

}  // namespace quenlark::shell
