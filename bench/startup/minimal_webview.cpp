// The yardstick for the installer's start-up: the least a WebKitGTK program does to show a
// page, a window with a web view loading an empty page from a custom scheme. It reports
// DOMContentLoaded and the phases before it the same way the installer's benchmark hooks do,
// then keeps running until it is stopped.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "shell/gtk/startup_reports_script.h"

namespace {

// Starts a web view on a constant empty page and stamps each phase on stderr. main marks the steps
// it takes itself, on_request marks the moment the page is asked for, and the script that
// make_content_manager injects sends messages from inside the page, which on_report hands to the
// same mark. The scheme handler and the content manager must be in place before the load begins.
constexpr const char* kEmptyPage =
    "<!DOCTYPE html><html><head><meta charset=\"UTF-8\"><title></title></head><body></body></html>";

// The steady clock does not jump when the wall clock is set, so the difference between two lines
// is a true duration: 1500000 apart means 1.5 ms.
void mark(const char* what) {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::fprintf(
        stderr, "bench %s %lld\n", what,
        static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    std::fflush(stderr);
}

void on_request(WebKitURISchemeRequest* request, gpointer) {
    mark("asset /index.html 0");
    // The stream reads the constant in place and gets no free function, since the array lives as
    // long as the program.
    GInputStream* stream = g_memory_input_stream_new_from_data(
        kEmptyPage, static_cast<gssize>(std::strlen(kEmptyPage)), nullptr);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(std::strlen(kEmptyPage)),
                                     "text/html");
    g_object_unref(stream);
}

void on_report(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
    char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
    mark(text);
    g_free(text);
}

WebKitUserContentManager* make_content_manager() {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler(content, "quenlarkBench");
    // The detail after the colons must equal the name registered above, or the page's messages
    // never reach on_report.
    g_signal_connect(content, "script-message-received::quenlarkBench", G_CALLBACK(on_report),
                     nullptr);
    std::string reports(quenlark::shell::startup_reports_script());
    // Injection at document start puts the script in place before the page's DOMContentLoaded can
    // fire.
    WebKitUserScript* script =
        webkit_user_script_new(reports.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    return content;
}

}  // namespace

int main() {
    mark("app-start");
    if (!gtk_init_check(nullptr, nullptr)) return 1;
    mark("gtk-ready");
    // An ephemeral context keeps no website data on disk, so one run leaves no cache to speed up
    // the next.
    WebKitWebContext* web_context = webkit_web_context_new_ephemeral();
    webkit_web_context_register_uri_scheme(web_context, "bench", on_request, nullptr, nullptr);
    WebKitUserContentManager* content = make_content_manager();
    // Both properties can be set only while the view is being constructed, hence g_object_new with
    // properties.
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context,
                                              "user-content-manager", content, nullptr));
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1100, 800);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    mark("load-uri");
    webkit_web_view_load_uri(view, "bench://page/index.html");
    gtk_main();
    return 0;
}
