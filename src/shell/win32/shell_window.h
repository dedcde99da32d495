#pragma once
// The state of the running shell on Windows: the one window, its WebView2 and the bridge's
// parts. It lives until the process ends.

#include <windows.h>
// WebView2.h needs the COM and window types above.
#include <WebView2.h>
#include <wrl/client.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "shell/shell_core.h"

namespace quenlark::shell {

using Microsoft::WRL::ComPtr;

// The window message that wakes the main thread to run the queued jobs. It carries nothing:
// any program on the desktop can post it.
inline constexpr UINT kWakeMessage = WM_APP + 1;

// Runs jobs on the main thread: they wait in a queue of their own, in the order posted, and
// the window's message queue (which keeps running while the window is being moved) only
// carries the wake-up. A job that cannot be announced yet stays queued, so that it still
// runs, and is let go, on the main thread.
class WindowMainThread final : public MainThread {
public:
    void post(std::function<void()> job) override;
    // Main thread: from now on wakes are posted to `window`; jobs already queued run soon.
    void attach(HWND window);
    // Main thread, on kWakeMessage.
    void run_queued();

private:
    void wake();  // with m_mutex held

    std::mutex m_mutex;
    std::deque<std::function<void()>> m_jobs;
    HWND m_window = nullptr;
    bool m_wake_posted = false;
};

// Where the web view's environment comes from: the runtime the SDK's loader finds, or a
// stand-in in tests. Takes the profile folder (null for the default) and completes later.
using EnvironmentFactory = std::function<HRESULT(
    LPCWSTR profile_folder, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done)>;

// run_app with the environment from `environment`.
Result<void> run_window(AppContext context, EnvironmentFactory environment);

struct ShellWindow {
    ShellWindow(AppContext app_context, EnvironmentFactory factory);

    EnvironmentFactory make_environment;
    WindowMainThread main_thread;
    ShellCore core;
    HWND window = nullptr;
    ComPtr<ICoreWebView2Environment> environment;
    ComPtr<ICoreWebView2Controller> controller;
    ComPtr<ICoreWebView2> view;
    // Counts the page's documents: a reply goes only to the document that asked.
    std::uint64_t document = 0;
    // Until the first navigation completes, losing the web view fails the set-up.
    bool page_loaded = false;
    // The page is navigated to once; any later top-level navigation (a reload) is refused.
    bool page_requested = false;
    // Set when setting up fails after the event loop started; run_app reports it.
    std::optional<std::string> setup_failure;
};

// "what: the system's text (0x80070002)".
std::string hresult_text(const char* what, HRESULT result);

// Nothing when `result` succeeded, else "what: cause (0x...)".
Result<void> checked(HRESULT result, const char* what);

// Each adds one concern; all run on the main thread. A failure leaves the web view unusable.
Result<void> create_window(ShellWindow& shell);
Result<void> serve_assets(ShellWindow& shell);
Result<void> guard_navigation(ShellWindow& shell);
// Ends the installer when the web view's browser or page process is lost.
Result<void> watch_web_process(ShellWindow& shell);
Result<void> connect_bridge(ShellWindow& shell, std::function<void()> then);
void add_window_operations(ShellWindow& shell, ShellOperations& operations);
// Ends the setup: the event loop stops and run_app fails with this text.
void abandon_setup(ShellWindow& shell, std::string failure);

}  // namespace quenlark::shell
