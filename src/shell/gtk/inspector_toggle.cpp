#include "shell/gtk/shell_window.h"

namespace quenlark::shell {

namespace {

// The inspector's own window. The engine docks the inspector into the page whenever it
// fits, which would grow the fixed-size window; taking the dock request and placing the
// inspector here instead keeps the page at 1100 × 800.
struct InspectorWindow {
    GtkWidget* window = nullptr;
};

void drop_window(InspectorWindow& holder, WebKitWebInspector* inspector) {
    if (holder.window == nullptr) return;
    GtkWidget* view = GTK_WIDGET(webkit_web_inspector_get_web_view(inspector));
    if (view != nullptr && gtk_widget_get_parent(view) == holder.window)
        gtk_container_remove(GTK_CONTAINER(holder.window), view);
    gtk_widget_destroy(holder.window);
    holder.window = nullptr;
}

gboolean on_window_delete(GtkWidget*, GdkEvent*, gpointer inspector) {
    webkit_web_inspector_close(static_cast<WebKitWebInspector*>(inspector));
    return TRUE;
}

gboolean on_attach(WebKitWebInspector* inspector, gpointer data) {
    auto& holder = *static_cast<InspectorWindow*>(data);
    drop_window(holder, inspector);
    holder.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(holder.window), "Web Inspector");
    gtk_window_set_default_size(GTK_WINDOW(holder.window), 900, 700);
    gtk_container_add(GTK_CONTAINER(holder.window),
                      GTK_WIDGET(webkit_web_inspector_get_web_view(inspector)));
    g_signal_connect(holder.window, "delete-event", G_CALLBACK(on_window_delete), inspector);
    gtk_widget_show_all(holder.window);
    return TRUE;
}

// Undocking from our window: the engine then opens a window of its own.
gboolean on_detach(WebKitWebInspector* inspector, gpointer data) {
    drop_window(*static_cast<InspectorWindow*>(data), inspector);
    return TRUE;
}

void on_closed(WebKitWebInspector* inspector, gpointer data) {
    drop_window(*static_cast<InspectorWindow*>(data), inspector);
}

gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer data) {
    guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    if (modifiers != (GDK_CONTROL_MASK | GDK_SHIFT_MASK) ||
        gdk_keyval_to_lower(event->keyval) != GDK_KEY_i) {
        return FALSE;
    }
    toggle_inspector(static_cast<ShellWindow*>(data)->view);
    return TRUE;
}

}  // namespace

void toggle_inspector(WebKitWebView* view) {
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
    if (webkit_web_inspector_get_web_view(inspector) != nullptr) {
        webkit_web_inspector_close(inspector);
    } else {
        webkit_web_inspector_show(inspector);
    }
}

void connect_inspector_toggle(ShellWindow& shell) {
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(shell.view);
    auto* holder = new InspectorWindow();  // lives as long as the shell
    g_signal_connect(inspector, "attach", G_CALLBACK(on_attach), holder);
    g_signal_connect(inspector, "detach", G_CALLBACK(on_detach), holder);
    g_signal_connect(inspector, "closed", G_CALLBACK(on_closed), holder);
    g_signal_connect(shell.window, "key-press-event", G_CALLBACK(on_key_press), &shell);
}

}  // namespace quenlark::shell
