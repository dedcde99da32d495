#pragma once
// The state of the running shell on Windows: the one window, its WebView2 and the bridge's
// parts. It lives until the process ends.

#include <windows.h>
// WebView2.h needs the COM and window types above.
#include <WebView2.h>
#include <wrl/client.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell/app_context.h"
#include "shell/dispatcher.h"
#include "shell/event_hub.h"
#include "shell/worker_pool.h"

namespace quenlark::shell {

using Microsoft::WRL::ComPtr;

// Runs jobs on the main thread through the window's message queue, which keeps them in the
// order posted and keeps running them while the window is being moved.
class WindowMainThread final : public MainThread {
public:
    void post(std::function<void()> job) override;
    void attach(HWND window) { m_window = window; }

private:
    std::atomic<HWND> m_window = nullptr;
};

// Where the web view's environment comes from: the runtime the SDK's loader finds, or a
// stand-in in tests. Takes the profile folder (null for the default) and completes later.
using EnvironmentFactory = std::function<HRESULT(
    LPCWSTR profile_folder, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done)>;

// run_app with the environment from `environment`.
Result<void> run_window(AppContext context, EnvironmentFactory environment);

struct ShellWindow {
    ShellWindow(AppContext app_context, EnvironmentFactory environment);

    AppContext context;
    EnvironmentFactory make_environment;
    WindowMainThread main_thread;
    WorkerPool workers{3};
    EventHub events;
    std::unique_ptr<Dispatcher> dispatcher;
    HWND window = nullptr;
    ComPtr<ICoreWebView2Environment> environment;
    ComPtr<ICoreWebView2Controller> controller;
    ComPtr<ICoreWebView2> view;
    // Set when setting up fails after the event loop started; run_app reports it.
    std::optional<std::string> setup_failure;
};

// The window message that runs one posted job; its LPARAM owns a std::function<void()>.
inline constexpr UINT kRunJobMessage = WM_APP + 1;

// "what: the system's text (0x80070002)".
std::string hresult_text(const char* what, HRESULT result);

// Each adds one concern; all run on the main thread.
Result<void> create_window(ShellWindow& shell);
void serve_assets(ShellWindow& shell);
void guard_navigation(ShellWindow& shell);
// Ends the installer when the web view's browser or page process is lost.
void watch_web_process(ShellWindow& shell);
void connect_bridge(ShellWindow& shell, std::function<void()> then);
void add_window_operations(ShellWindow& shell, ShellOperations& operations);
// Ends the setup: the event loop stops and run_app fails with this text.
void abandon_setup(ShellWindow& shell, std::string failure);

}  // namespace quenlark::shell
