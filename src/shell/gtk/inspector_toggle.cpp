#include "shell/gtk/shell_window.h"

namespace quenlark::shell {

namespace {

gboolean detach_inspector(gpointer data) {
    auto* inspector = static_cast<WebKitWebInspector*>(data);
    webkit_web_inspector_detach(inspector);
    g_object_unref(inspector);
    return G_SOURCE_REMOVE;
}

// The engine docks the inspector into the page whenever it fits. Refusing the dock outright
// leaves the inspector with no place at all, so it is let in and moved to a window of its
// own at once; the page keeps its 1100 × 800.
gboolean on_attach(WebKitWebInspector* inspector, gpointer) {
    g_idle_add(detach_inspector, g_object_ref(inspector));
    return FALSE;
}

gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer data) {
    guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    if (modifiers != (GDK_CONTROL_MASK | GDK_SHIFT_MASK) || gdk_keyval_to_lower(event->keyval) != GDK_KEY_i) {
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
    g_signal_connect(webkit_web_view_get_inspector(shell.view), "attach", G_CALLBACK(on_attach), nullptr);
    g_signal_connect(shell.window, "key-press-event", G_CALLBACK(on_key_press), &shell);
}

}  // namespace quenlark::shell
