#include <glib-unix.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "shell/gtk/shell_window.h"

namespace quenlark::shell {

#if QUENLARK_TEST_HOOKS
namespace {

// What the end-to-end driver needs to see the page as a person would: the step on screen, its
// visible text, and where each visible control sits (by id, or by language or drive for the
// capsules and cards), so that it can click there; and the page's own record of what it showed
// when, for checks that must not depend on when the driver looked.
constexpr const char* kPageStateBody = R"js(
  const step = document.querySelector('.step.active');
  const controls = {};
  for (const el of document.querySelectorAll('[id], [data-lang], [data-drive]')) {
    const box = el.getBoundingClientRect();
    if (box.width === 0 || box.height === 0 || el.closest('[inert]')) continue;
    const key = el.dataset.drive ? 'drive ' + el.dataset.drive : el.dataset.lang ? 'lang ' + el.dataset.lang : el.id;
    controls[key] = { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2),
                      disabled: el.disabled === true, classes: el.getAttribute('class') || '' };
  }
  return JSON.stringify({ step: step ? step.id : null, text: step ? step.innerText : '', controls,
                          record: globalThis.quenlarkPageRecord ?? null });
)js";

// The state is read two animation frames later, when the frame that shows it has been drawn,
// so that a screenshot taken next shows what the state says.
constexpr const char* kAfterPaint =
    "await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));";

struct PageStateRequest {
    WebKitWebView* view;
    std::string path;
    std::string body;
};

// Written aside and renamed, so the driver never reads half a state.
void write_whole(const std::string& path, const std::string& text) {
    std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "w");
    if (file == nullptr) return;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    std::rename(temporary.c_str(), path.c_str());
}

void on_state_evaluated(GObject* source, GAsyncResult* result, gpointer data) {
    auto* request = static_cast<PageStateRequest*>(data);
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                            result, &error);
    if (value == nullptr) {
        write_whole(request->path, std::string("error: ") + (error ? error->message : "no value"));
        g_clear_error(&error);
        return;
    }
    char* text = jsc_value_to_string(value);
    write_whole(request->path, text);
    g_free(text);
    g_object_unref(value);
}

gboolean on_state_requested(gpointer data) {
    auto* request = static_cast<PageStateRequest*>(data);
    webkit_web_view_call_async_javascript_function(request->view, request->body.c_str(), -1,
                                                   nullptr, nullptr, nullptr, nullptr,
                                                   on_state_evaluated, request);
    return G_SOURCE_CONTINUE;
}

}  // namespace

// SIGUSR1 asks for the page's state, written to the file named by QUENLARK_TEST_PAGE_STATE.
// (SIGUSR2 is not free: the JavaScript engine suspends its threads with it.)
void add_test_hooks(WebKitWebView* view) {
    const char* path = g_getenv("QUENLARK_TEST_PAGE_STATE");
    if (path == nullptr || *path == '\0') return;
    g_unix_signal_add(SIGUSR1, on_state_requested,
                      new PageStateRequest{view, path, std::string(kAfterPaint) + kPageStateBody});
}
#else
void add_test_hooks(WebKitWebView*) {}
#endif

}  // namespace quenlark::shell
