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
// capsules and cards), so that it can click there.
constexpr const char* page_state_body = R"js(
  const step = document.querySelector('.step.active');
  const controls = {};
  for (const el of document.querySelectorAll('[id], [data-lang], [data-drive]')) {
    const box = el.getBoundingClientRect();
    if (box.width === 0 || box.height === 0 || el.closest('[inert]')) continue;
    const key = el.dataset.drive ? 'drive ' + el.dataset.drive : el.dataset.lang ? 'lang ' + el.dataset.lang : el.id;
    controls[key] = { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2),
                      disabled: el.disabled === true, classes: el.getAttribute('class') || '' };
  }
  return JSON.stringify({ step: step ? step.id : null, text: step ? step.innerText : '',
                          focused: document.activeElement ? document.activeElement.id : '', controls });
)js";

// For a screenshot the state must also be on screen: two animation frames later the frame that
// shows it has been drawn.
constexpr const char* after_paint = "await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));";

struct PageStateRequest {
    WebKitWebView* view;
    std::string path;
    std::string now_body;
    std::string painted_body;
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
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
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

void request_state(PageStateRequest* request, const std::string& body) {
    webkit_web_view_call_async_javascript_function(request->view, body.c_str(), -1, nullptr, nullptr, nullptr,
                                                   nullptr, on_state_evaluated, request);
}

gboolean on_state_now(gpointer data) {
    auto* request = static_cast<PageStateRequest*>(data);
    request_state(request, request->now_body);
    return G_SOURCE_CONTINUE;
}

gboolean on_state_painted(gpointer data) {
    auto* request = static_cast<PageStateRequest*>(data);
    request_state(request, request->painted_body);
    return G_SOURCE_CONTINUE;
}

}  // namespace

// SIGUSR1 asks for the page's state, SIGUSR2 for it once it is drawn; either is written to the
// file named by QUENLARK_TEST_PAGE_STATE.
void add_test_hooks(WebKitWebView* view) {
    const char* path = g_getenv("QUENLARK_TEST_PAGE_STATE");
    if (path == nullptr || *path == '\0') return;
    auto* request = new PageStateRequest{view, path, page_state_body, std::string(after_paint) + page_state_body};
    g_unix_signal_add(SIGUSR1, on_state_now, request);
    g_unix_signal_add(SIGUSR2, on_state_painted, request);
}
#else
void add_test_hooks(WebKitWebView*) {}
#endif

}  // namespace quenlark::shell
