/*
 * In test builds, SIGUSR1 makes the page describe its state, and the answer lands in a file.
 * add_test_hooks creates one request holding the view, path and script. on_state_requested starts
 * the script for each signal, and on_state_evaluated writes its result once the page has finished.
 */
#include <glib-unix.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "shell/gtk/page_state_script.h"
#include "shell/gtk/shell_window.h"

namespace quenlark::shell {

#if QUENLARK_TEST_HOOKS
namespace {

// One instance serves every signal and is never freed, because the signal source stays installed
// and evaluations still running point to it.
struct PageStateRequest {
    WebKitWebView* view;
    std::string path;
    std::string body;
};

// Written aside and renamed, so the driver never reads half a state.
void write_whole(const std::string& path, const std::string& text) {
    // The same directory means the same file system, which the rename needs to replace the old
    // file in one step.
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
    // A script that throws has no value; its message is written instead, so the reader does not
    // mistake an older state for the answer.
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
    // GLib runs this callback from the main loop and not inside the signal handler, so it may call
    // WebKit.
    g_unix_signal_add(SIGUSR1, on_state_requested,
                      new PageStateRequest{view, path, std::string(page_state_script())});
}
#else
void add_test_hooks(WebKitWebView*) {}
#endif

}  // namespace quenlark::shell
