// A bare WebKitGTK window (the installer's size and web view settings) that opens a page, runs
// an async function body in it and prints the value it resolves to. The plasma benchmark uses
// it to time frames in the same engine the installer draws with.
// usage: quenlark-webkit-page-probe URL FUNCTION_BODY
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Opens one page, runs one function in it and turns the outcome into an exit status. main connects
// the signals, starts the load and blocks in gtk_main; a finished load starts the function, and
// on_result prints its value and ends the loop. The Probe lives on main's stack and reaches the
// callbacks as user data, which holds because the loop runs inside main. Its status starts as
// failure and changes only once a value is printed, so a failed load or function, or a window
// closed early, exits with failure.
struct Probe {
    const char* body;
    bool started = false;
    int status = EXIT_FAILURE;
};

void on_result(GObject* source, GAsyncResult* result, gpointer data) {
    auto* probe = static_cast<Probe*>(data);
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                            result, &error);
    // Null means that the function threw, its promise was rejected or the call itself failed.
    if (value == nullptr) {
        std::fprintf(stderr, "page function failed: %s\n", error ? error->message : "no value");
        g_clear_error(&error);
    } else {
        char* text = jsc_value_to_string(value);
        std::printf("%s\n", text);
        g_free(text);
        g_object_unref(value);
        probe->status = EXIT_SUCCESS;
    }
    gtk_main_quit();
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* probe = static_cast<Probe*>(data);
    // A page can finish loading more than once, for instance when the function navigates; the flag
    // keeps the function to a single run.
    if (event != WEBKIT_LOAD_FINISHED || probe->started) return;
    probe->started = true;
    // The length -1 tells WebKit that the body is null-terminated.
    webkit_web_view_call_async_javascript_function(view, probe->body, -1, nullptr, nullptr, nullptr,
                                                   nullptr, on_result, probe);
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer) {
    std::fprintf(stderr, "cannot load %s: %s\n", uri, error->message);
    gtk_main_quit();
    // TRUE stops the signal here, so WebKit does not go on to show its own error page.
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s URL FUNCTION_BODY\n", argv[0]);
        return EXIT_FAILURE;
    }
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "cannot open the display\n");
        return EXIT_FAILURE;
    }
    Probe probe{argv[2]};
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1100, 800);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    GtkWidget* view = webkit_web_view_new();
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &probe);
    g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
    gtk_main();
    return probe.status;
}
