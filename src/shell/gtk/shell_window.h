#pragma once
// The state of the running shell: the one window, its web view and the bridge's parts.
// It lives until the process ends.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "shell/shell_core.h"

namespace quenlark::shell {

// Runs jobs on the GLib main loop of the main thread.
class GlibMainThread final : public MainThread {
public:
    void post(std::function<void()> job) override;
};

// The primary-button press still held down, which a window move starts from.
struct HeldButton {
    bool held = false;
    guint button = 0;
    int x_root = 0;
    int y_root = 0;
    guint32 time = 0;
};

struct ShellWindow {
    explicit ShellWindow(AppContext app_context);

    GlibMainThread main_thread;
    ShellCore core;
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    HeldButton held_button;
};

// Each adds one concern to a window under construction.
void serve_assets(WebKitWebContext* web_context, AssetTable assets);
void guard_navigation(WebKitWebView* view);
// Ends the installer when the web view's process is lost.
void watch_web_process(WebKitWebView* view);
void connect_bridge(ShellWindow& shell, WebKitUserContentManager* content);
void connect_inspector_toggle(ShellWindow& shell);
// Opens the inspector in its own window, or closes it.
void toggle_inspector(WebKitWebView* view);
void track_held_button(ShellWindow& shell);
void add_window_operations(ShellWindow& shell, ShellOperations& operations);
// Tells the page when the machine renders in software: WebKitGTK names every WebGL renderer
// "Apple GPU", so the page cannot tell by itself.
void state_software_renderer(WebKitUserContentManager* content);
void add_bench_hooks(WebKitUserContentManager* content);
// Benchmark builds only (no-ops otherwise): "bench WHAT NS" on standard error, and for an
// asset served, "bench asset KEY MICROSECONDS_TAKEN NS".
void bench_mark(const std::string& what);
void bench_mark_asset(std::string_view key, std::chrono::steady_clock::time_point started);
void add_test_hooks(WebKitWebView* view);

}  // namespace quenlark::shell
