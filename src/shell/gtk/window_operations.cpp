/*
 * Fills the operations table with the calls that act on the window or report its geometry, state
 * and monitors. Actions are stored directly, while queries pass through add_query, which wraps a
 * function returning plain JSON. GTK measures in logical pixels and the page in physical ones, so
 * sizes and positions are multiplied by the scale factor on the way out and a point is divided by
 * it on the way in. The closures hold the shell by reference and call GTK directly, so the shell
 * must outlive them and they must run on the main thread.
 */
#include "shell/gtk/shell_window.h"
#include "shell/identity.h"

namespace quenlark::shell {

namespace {

using json = Json;

// Logical to physical pixels: 1100 × 800 at scale 2 is reported as 2200 × 1600.
json size_json(int width, int height, int scale) {
    return {{"width", width * scale}, {"height", height * scale}};
}
json position_json(int x, int y, int scale) { return {{"x", x * scale}, {"y", y * scale}}; }

int scale_of(const ShellWindow& shell) {
    return gtk_widget_get_scale_factor(GTK_WIDGET(shell.window));
}

// The state is a set of flags, so one bit is tested. A window not yet realized has no GdkWindow,
// and every state then reads as false.
bool has_state(const ShellWindow& shell, GdkWindowState state) {
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(shell.window));
    return surface != nullptr && (gdk_window_get_state(surface) & state) != 0;
}

// The frame includes decorations the window manager adds. Before the window is realized the result
// is all zeros.
GdkRectangle frame_of(const ShellWindow& shell) {
    GdkRectangle frame{0, 0, 0, 0};
    if (GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(shell.window)))
        gdk_window_get_frame_extents(surface, &frame);
    return frame;
}

// A missing monitor becomes JSON null, and so does the name of a monitor without a model. The
// monitor's own scale is used here, not the window's: one at x = 1920 with scale 2 is reported at
// x = 3840.
json monitor_json(GdkMonitor* monitor) {
    if (monitor == nullptr) return nullptr;
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    int scale = gdk_monitor_get_scale_factor(monitor);
    const char* model = gdk_monitor_get_model(monitor);
    return {{"name", model != nullptr ? json(model) : json(nullptr)},
            {"size", size_json(area.width, area.height, scale)},
            {"position", position_json(area.x, area.y, scale)},
            {"scaleFactor", scale}};
}

GdkDisplay* display_of(const ShellWindow& shell) {
    return gtk_widget_get_display(GTK_WIDGET(shell.window));
}

// Hands the move to the window manager, which needs the button, root position and time of the
// press that track_held_button recorded. The position stays in logical pixels, as GTK expects.
// Without a held press there is nothing to start from, and the call fails.
Result<json> start_dragging(ShellWindow& shell) {
    const HeldButton& press = shell.held_button;
    if (!press.held) return fail("window|start_dragging needs the primary mouse button held down");
    gtk_window_begin_move_drag(shell.window, static_cast<gint>(press.button), press.x_root,
                               press.y_root, press.time);
    return json();
}

// The choice follows the window's actual state, so it stays right when the window manager
// maximized the window. GTK only passes on the request, so a query made straight afterwards can
// still see the old state.
Result<json> toggle_maximize(ShellWindow& shell) {
    if (has_state(shell, GDK_WINDOW_STATE_MAXIMIZED)) {
        gtk_window_unmaximize(shell.window);
    } else {
        gtk_window_maximize(shell.window);
    }
    return json();
}

using Query = std::function<json(ShellWindow&)>;

// The query is captured by value because the parameter ends with this call, whereas the shell
// lives on. Arguments from the page are ignored.
void add_query(ShellOperations& operations, ShellWindow& shell, const char* name, Query query) {
    operations[name] = [&shell, query](const json&) -> Result<json> { return query(shell); };
}

void add_actions(ShellOperations& operations, ShellWindow& shell) {
    operations["window|minimize"] = [&shell](const json&) -> Result<json> {
        gtk_window_iconify(shell.window);
        return json();
    };
    operations["window|close"] = [&shell](const json&) -> Result<json> {
        // This only queues a close like one from the window manager. With no delete-event handler
        // connected, the window is then destroyed, which ends the main loop.
        gtk_window_close(shell.window);
        return json();
    };
    operations["window|start_dragging"] = [&shell](const json&) { return start_dragging(shell); };
    operations["window|toggle_maximize"] = [&shell](const json&) { return toggle_maximize(shell); };
    operations["webview|toggle_devtools"] = [&shell](const json&) -> Result<json> {
        toggle_inspector(shell.view);
        return json();
    };
}

void add_geometry_queries(ShellOperations& operations, ShellWindow& shell) {
    add_query(operations, shell, "window|scale_factor",
              [](ShellWindow& s) -> json { return scale_of(s); });
    // Measured on the view, which fills the window, so this gives the same answer as
    // "webview|webview_size".
    add_query(operations, shell, "window|inner_size", [](ShellWindow& s) {
        GtkAllocation area;
        gtk_widget_get_allocation(GTK_WIDGET(s.view), &area);
        return size_json(area.width, area.height, scale_of(s));
    });
    add_query(operations, shell, "window|outer_size", [](ShellWindow& s) {
        GdkRectangle frame = frame_of(s);
        return size_json(frame.width, frame.height, scale_of(s));
    });
    // The origin is where the window's content starts on the screen, while the outer position
    // below is that of the frame. Both give 0, 0 before the window is realized.
    add_query(operations, shell, "window|inner_position", [](ShellWindow& s) {
        int x = 0, y = 0;
        if (GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(s.window)))
            gdk_window_get_origin(surface, &x, &y);
        return position_json(x, y, scale_of(s));
    });
    add_query(operations, shell, "window|outer_position", [](ShellWindow& s) {
        GdkRectangle frame = frame_of(s);
        return position_json(frame.x, frame.y, scale_of(s));
    });
    add_query(operations, shell, "window|cursor_position", [](ShellWindow& s) {
        GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display_of(s)));
        int x = 0, y = 0;
        gdk_device_get_position(pointer, nullptr, &x, &y);
        return position_json(x, y, scale_of(s));
    });
    add_query(operations, shell, "webview|webview_size", [](ShellWindow& s) {
        GtkAllocation area;
        gtk_widget_get_allocation(GTK_WIDGET(s.view), &area);
        return size_json(area.width, area.height, scale_of(s));
    });
}

// The first four answers come from the GdkWindow's state flags, most others from GTK's own
// properties. GTK's booleans are integers, so the comparison with FALSE is what makes the JSON
// hold true or false instead of a number.
void add_state_queries(ShellOperations& operations, ShellWindow& shell) {
    add_query(operations, shell, "window|is_fullscreen",
              [](ShellWindow& s) -> json { return has_state(s, GDK_WINDOW_STATE_FULLSCREEN); });
    add_query(operations, shell, "window|is_minimized",
              [](ShellWindow& s) -> json { return has_state(s, GDK_WINDOW_STATE_ICONIFIED); });
    add_query(operations, shell, "window|is_maximized",
              [](ShellWindow& s) -> json { return has_state(s, GDK_WINDOW_STATE_MAXIMIZED); });
    add_query(operations, shell, "window|is_always_on_top",
              [](ShellWindow& s) -> json { return has_state(s, GDK_WINDOW_STATE_ABOVE); });
    add_query(operations, shell, "window|is_focused",
              [](ShellWindow& s) -> json { return gtk_window_is_active(s.window) != FALSE; });
    add_query(operations, shell, "window|is_decorated",
              [](ShellWindow& s) -> json { return gtk_window_get_decorated(s.window) != FALSE; });
    add_query(operations, shell, "window|is_resizable",
              [](ShellWindow& s) -> json { return gtk_window_get_resizable(s.window) != FALSE; });
    add_query(operations, shell, "window|is_visible", [](ShellWindow& s) -> json {
        return gtk_widget_get_visible(GTK_WIDGET(s.window)) != FALSE;
    });
    add_query(operations, shell, "window|is_enabled", [](ShellWindow& s) -> json {
        return gtk_widget_get_sensitive(GTK_WIDGET(s.window)) != FALSE;
    });
    // Fixed by the window configuration.
    add_query(operations, shell, "window|is_maximizable",
              [](ShellWindow&) -> json { return true; });
    // Only the setting that prefers a dark variant counts, so a theme that is dark by itself still
    // reports "light".
    add_query(operations, shell, "window|theme", [](ShellWindow&) -> json {
        gboolean dark = FALSE;
        g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark,
                     nullptr);
        return dark ? "dark" : "light";
    });
}

void add_monitor_queries(ShellOperations& operations, ShellWindow& shell) {
    add_query(operations, shell, "window|current_monitor", [](ShellWindow& s) {
        GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(s.window));
        // A window not yet realized is on no monitor and gives null.
        return surface != nullptr
                   ? monitor_json(gdk_display_get_monitor_at_window(display_of(s), surface))
                   : json();
    });
    add_query(operations, shell, "window|primary_monitor", [](ShellWindow& s) {
        // A display may have no primary monitor, in which case monitor_json gives null.
        return monitor_json(gdk_display_get_primary_monitor(display_of(s)));
    });
    add_query(operations, shell, "window|available_monitors", [](ShellWindow& s) {
        json monitors = json::array();
        for (int i = 0; i < gdk_display_get_n_monitors(display_of(s)); ++i) {
            monitors.push_back(monitor_json(gdk_display_get_monitor(display_of(s), i)));
        }
        return monitors;
    });
    operations["window|monitor_from_point"] = [&shell](const json& args) -> Result<json> {
        auto x = number_member(args, "x");
        auto y = number_member(args, "y");
        // When both are bad, only the error for x is reported.
        if (!x || !y) return fail(!x ? x.error() : y.error());
        int scale = scale_of(shell);
        // The point arrives in physical pixels and GDK looks it up in logical ones: x = 2501.9 at
        // scale 2 is cut to 2501 and then divided to 1250. For a point outside every monitor, GDK
        // picks a nearby one.
        return monitor_json(gdk_display_get_monitor_at_point(
            display_of(shell), static_cast<int>(*x) / scale, static_cast<int>(*y) / scale));
    };
}

}  // namespace

// Must run before the dispatcher takes the table. The window need not exist yet, because the
// closures read shell.window when called and not when registered.
void add_window_operations(ShellWindow& shell, ShellOperations& operations) {
    add_actions(operations, shell);
    add_geometry_queries(operations, shell);
    add_state_queries(operations, shell);
    add_monitor_queries(operations, shell);
}

}  // namespace quenlark::shell
