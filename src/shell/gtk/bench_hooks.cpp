#include <chrono>
#include <cstdio>
#include <string>

#include "shell/gtk/shell_window.h"
#include "shell/gtk/startup_reports_script.h"

namespace quenlark::shell {

#if QUENLARK_BENCH_HOOKS
namespace {

// What the page reports besides the start-up's moments (startup_reports.js), for the
// benchmarks to read from standard error with the monotonic clock: "bench draws COUNT NS" once
// a second, the background's draw calls so far (the idle frame-rate benchmark), and with the
// first draw "bench renderer NAME NS", the renderer as the page sees it.
constexpr const char* kDrawReports = R"js(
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

long long nanoseconds(std::chrono::steady_clock::time_point when) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
}

void on_report(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
    char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
    bench_mark(text);
    g_free(text);
}

}  // namespace

void bench_mark(const std::string& what) {
    std::fprintf(stderr, "bench %s %lld\n", what.c_str(),
                 nanoseconds(std::chrono::steady_clock::now()));
    std::fflush(stderr);
}

void bench_mark_asset(std::string_view key, std::chrono::steady_clock::time_point started) {
    auto took = std::chrono::steady_clock::now() - started;
    bench_mark("asset " + std::string(key) + " " +
               std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(took).count()));
}

void add_bench_hooks(WebKitUserContentManager* content) {
    webkit_user_content_manager_register_script_message_handler(content, "quenlarkBench");
    g_signal_connect(content, "script-message-received::quenlarkBench", G_CALLBACK(on_report),
                     nullptr);
    WebKitUserScript* script =
        webkit_user_script_new((std::string(startup_reports_script()) + kDrawReports).c_str(),
                               WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}
#else
void bench_mark(const std::string&) {}
void bench_mark_asset(std::string_view, std::chrono::steady_clock::time_point) {}
void add_bench_hooks(WebKitUserContentManager*) {}
#endif

}  // namespace quenlark::shell
