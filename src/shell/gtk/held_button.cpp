#include "shell/gtk/shell_window.h"

namespace quenlark::shell {

namespace {

gboolean on_press(GtkWidget*, GdkEventButton* event, gpointer data) {
    if (event->type == GDK_BUTTON_PRESS && event->button == GDK_BUTTON_PRIMARY) {
        static_cast<ShellWindow*>(data)->held_button = {
            true, event->button, static_cast<int>(event->x_root), static_cast<int>(event->y_root),
            event->time};
    }
    return FALSE;
}

gboolean on_release(GtkWidget*, GdkEventButton* event, gpointer data) {
    if (event->button == GDK_BUTTON_PRIMARY)
        static_cast<ShellWindow*>(data)->held_button.held = false;
    return FALSE;
}

}  // namespace

// The page asks for a move after its own mousedown; the move needs the press it came from.
void track_held_button(ShellWindow& shell) {
    g_signal_connect(shell.view, "button-press-event", G_CALLBACK(on_press), &shell);
    g_signal_connect(shell.view, "button-release-event", G_CALLBACK(on_release), &shell);
}

}  // namespace quenlark::shell
