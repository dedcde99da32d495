/*
 * Registers the window and web view operations that the page can call, as named handlers in the
 * `ShellOperations` map. Each handler takes the call's JSON arguments, ignores them and answers
 * with a `Result<Json>`. Queries turn the live state of the window into JSON, while actions do
 * their work and answer with an empty value. The handlers hold a reference to the `ShellWindow`,
 * so it must outlive the map.
 */
#include "platform/win32/wide_text.h"
#include "shell/identity.h"
#include "shell/win32/shell_window.h"

namespace quenlark::shell {

namespace {

Json size_json(LONG width, LONG height) { return {{"width", width}, {"height", height}}; }
Json position_json(LONG x, LONG y) { return {{"x", x}, {"y", y}}; }

// GetClientRect gives an area whose corner is 0,0; mapping its two corners as points moves it to
// screen coordinates and keeps its size. An 800 by 600 area starting at 100,50 on the screen
// becomes 100,50 to 900,650.
RECT client_on_screen(HWND window) {
    RECT area;
    ::GetClientRect(window, &area);
    ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
    return area;
}

RECT outer(HWND window) {
    RECT area;
    ::GetWindowRect(window, &area);
    return area;
}

// The page asks while the primary button is down on its drag strip; the system's move loop
// takes over from there.
Result<Json> start_dragging(HWND window) {
    // The high bit tells whether the button is down at this moment; the low bits say nothing about
    // that and are masked off.
    if ((::GetAsyncKeyState(VK_LBUTTON) & 0x8000) == 0)
        return fail("window|start_dragging needs the primary mouse button held down");
    ::ReleaseCapture();
    // The non-client message carries screen coordinates, which is what GetCursorPos gives, so no
    // mapping to the window is needed.
    POINT cursor;
    ::GetCursorPos(&cursor);
    ::PostMessageW(window, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(cursor.x, cursor.y));
    return Json();
}

using Query = std::function<Json(HWND)>;

void add_query(ShellOperations& operations, ShellWindow& shell, const char* name, Query query) {
    // The query is copied into the handler, but the window handle is read from `shell` at each
    // call, not at registration.
    operations[name] = [&shell, query](const Json&) -> Result<Json> { return query(shell.window); };
}

void add_action(ShellOperations& operations, ShellWindow& shell, const char* name,
                std::function<void(ShellWindow&)> action) {
    // An action returns nothing, so success here means that it was called, not that the window
    // changed.
    operations[name] = [&shell, action](const Json&) -> Result<Json> {
        action(shell);
        return Json();
    };
}

void add_actions(ShellOperations& operations, ShellWindow& shell) {
    add_action(operations, shell, "window|minimize",
               [](ShellWindow& s) { ::ShowWindow(s.window, SW_MINIMIZE); });
    // Closed after the reply has been sent.
    add_action(operations, shell, "window|close",
               [](ShellWindow& s) { ::PostMessageW(s.window, WM_CLOSE, 0, 0); });
    // Fixed in size: nothing to maximise (the page is told so by is_maximizable).
    add_action(operations, shell, "window|toggle_maximize", [](ShellWindow&) {});
    add_action(operations, shell, "webview|toggle_devtools",
               [](ShellWindow& s) { s.view->OpenDevToolsWindow(); });
    // Registered without add_action because this one can fail and its error must reach the page.
    operations["window|start_dragging"] = [&shell](const Json&) {
        return start_dragging(shell.window);
    };
}

void add_queries(ShellOperations& operations, ShellWindow& shell) {
    // 96 DPI is a scale of 1, so 144 gives 1.5. The divisor is a double: whole-number division
    // would turn that into 1.
    add_query(operations, shell, "window|scale_factor",
              [](HWND w) -> Json { return ::GetDpiForWindow(w) / 96.0; });
    add_query(operations, shell, "window|inner_size", [](HWND w) {
        RECT area = client_on_screen(w);
        return size_json(area.right - area.left, area.bottom - area.top);
    });
    add_query(operations, shell, "window|outer_size", [](HWND w) {
        RECT area = outer(w);
        return size_json(area.right - area.left, area.bottom - area.top);
    });
    add_query(operations, shell, "window|inner_position", [](HWND w) {
        RECT area = client_on_screen(w);
        return position_json(area.left, area.top);
    });
    add_query(operations, shell, "window|outer_position", [](HWND w) {
        RECT area = outer(w);
        return position_json(area.left, area.top);
    });
    // The comparison makes a bool of the Win32 BOOL, so the page gets true or false and not a
    // number.
    add_query(operations, shell, "window|is_minimized",
              [](HWND w) -> Json { return ::IsIconic(w) != FALSE; });
    add_query(operations, shell, "window|is_maximized",
              [](HWND w) -> Json { return ::IsZoomed(w) != FALSE; });
    add_query(operations, shell, "window|is_focused",
              [](HWND w) -> Json { return ::GetForegroundWindow() == w; });
    add_query(operations, shell, "window|is_visible",
              [](HWND w) -> Json { return ::IsWindowVisible(w) != FALSE; });
    add_query(operations, shell, "window|is_enabled",
              [](HWND w) -> Json { return ::IsWindowEnabled(w) != FALSE; });
    // Fixed by the window configuration.
    add_query(operations, shell, "window|is_fullscreen", [](HWND) -> Json { return false; });
    add_query(operations, shell, "window|is_decorated", [](HWND) -> Json { return false; });
    add_query(operations, shell, "window|is_resizable", [](HWND) -> Json { return false; });
    add_query(operations, shell, "window|is_maximizable", [](HWND) -> Json { return false; });
    add_query(operations, shell, "webview|webview_size", [](HWND w) {
        RECT area = client_on_screen(w);
        return size_json(area.right - area.left, area.bottom - area.top);
    });
}

}  // namespace

// The operations the permission table allows and that need no more than the window; the
// monitor, cursor and theme queries answer that they are not available here.
void add_window_operations(ShellWindow& shell, ShellOperations& operations) {
    add_actions(operations, shell);
    add_queries(operations, shell);
}

}  // namespace quenlark::shell
