#include "shell/gtk/shell_window.h"

namespace quenlark::shell {

namespace {

void toggle_inspector(WebKitWebView* view) {
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
    if (webkit_web_inspector_get_web_view(inspector) != nullptr) {
        webkit_web_inspector_close(inspector);
    } else {
        webkit_web_inspector_show(inspector);
    }
}

// The inspector never docks into the fixed-size window: it stays a window of its own.
gboolean refuse_attach(WebKitWebInspector*, gpointer) { return TRUE; }

gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer data) {
    guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    if (modifiers != (GDK_CONTROL_MASK | GDK_SHIFT_MASK) || gdk_keyval_to_lower(event->keyval) != GDK_KEY_i) {
        return FALSE;
    }
    toggle_inspector(static_cast<ShellWindow*>(data)->view);
    return TRUE;
}

}  // namespace

void connect_inspector_toggle(ShellWindow& shell) {
    g_signal_connect(webkit_web_view_get_inspector(shell.view), "attach", G_CALLBACK(refuse_attach), nullptr);
    g_signal_connect(shell.window, "key-press-event", G_CALLBACK(on_key_press), &shell);
}

}  // namespace quenlark::shell
