/*
 * Runs the installer window on Windows, from COM start-up to the end of the message loop. Setup is
 * a chain of callbacks: the environment leads to the window and its controller, then to the view,
 * the bridge and finally the page. Failures before the loop are returned directly. Later ones go
 * through abandon_setup, which stores the text and ends the loop so that run_window can return it.
 * The callbacks hold references to the ShellWindow, which therefore has to outlive them.
 */
#include "shell/app.h"

#include <windows.h>

#include <cstdio>

#include "platform/win32/os_error.h"
#include "platform/win32/wide_text.h"
#include "shell/assets/private_origin.h"
#include "shell/win32/com_handler.h"
#include "shell/win32/missing_runtime_prompt.h"
#include "shell/win32/profile_folder.h"
#include "shell/win32/shell_window.h"

namespace quenlark::shell {

namespace {

using platform::widen;

void run_script(ShellWindow& shell, const std::string& script) {
    // A script that arrives before set_up_view has obtained the view is dropped.
    if (shell.view) shell.view->ExecuteScript(widen(script).c_str(), nullptr);
}

void configure_view(ShellWindow& shell) {
    ComPtr<ICoreWebView2Settings> settings;
    if (SUCCEEDED(shell.view->get_Settings(&settings))) {
        settings->put_AreDevToolsEnabled(TRUE);  // Ctrl+Shift+I opens them
        settings->put_IsZoomControlEnabled(FALSE);
        // The page's `app-region: drag` strip moves the window.
        ComPtr<ICoreWebView2Settings9> regions;
        // A runtime without this interface only loses the drag strip; setup goes on.
        if (SUCCEEDED(settings->QueryInterface(IID_ICoreWebView2Settings9, &regions)))
            regions->put_IsNonClientRegionSupportEnabled(TRUE);
    }
    // The page's own background colour until it first paints.
    ComPtr<ICoreWebView2Controller2> controller;
    // The colour's fields are alpha, red, green and blue: opaque, near black.
    if (SUCCEEDED(shell.controller->QueryInterface(IID_ICoreWebView2Controller2, &controller)))
        controller->put_DefaultBackgroundColor(COREWEBVIEW2_COLOR{255, 10, 10, 15});
    RECT bounds;
    ::GetClientRect(shell.window, &bounds);
    // Bounds are relative to the parent's client area, so the client rectangle fits as it is.
    shell.controller->put_Bounds(bounds);
}

void show_page(ShellWindow& shell) {
    HRESULT asked = shell.view->Navigate(widen(private_uri(shell.core.context.start_page)).c_str());
    // Success here means only that loading has begun. The window is shown after this check, so a
    // refused start leaves it hidden.
    if (auto loading = checked(asked, "cannot load the page"); !loading)
        return abandon_setup(shell, loading.error());
    ::ShowWindow(shell.window, SW_SHOWNORMAL);
    ::SetForegroundWindow(shell.window);
    // Puts keyboard focus in the page instead of leaving it on the surrounding window.
    shell.controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
}

Result<void> set_up_view(ShellWindow& shell) {
    HRESULT got = shell.controller->get_CoreWebView2(&shell.view);
    // A success code with no view would pass checked and crash in configure_view, so it is turned
    // into a failure.
    if (SUCCEEDED(got) && !shell.view) got = E_POINTER;
    if (auto view = checked(got, "cannot create the web view"); !view) return view;
    configure_view(shell);
    // These steps run before connect_bridge because that call leads to show_page, and the first
    // request already needs the asset handler. The first failing step ends setup.
    for (auto step : {serve_assets, guard_navigation, watch_web_process})
        if (auto done = step(shell); !done) return done;
    return connect_bridge(shell, [&shell] { show_page(shell); });
}

HRESULT on_controller(ShellWindow& shell, HRESULT error, ICoreWebView2Controller* controller) {
    if (FAILED(error) || controller == nullptr) {
        abandon_setup(shell, hresult_text("cannot create the web view", error));
        // The failure has been recorded by abandon_setup, so the runtime is told that the callback
        // itself was handled.
        return S_OK;
    }
    shell.controller = controller;
    if (auto set_up = set_up_view(shell); !set_up) abandon_setup(shell, set_up.error());
    return S_OK;
}

HRESULT on_environment(ShellWindow& shell, HRESULT error, ICoreWebView2Environment* environment) {
    if (FAILED(error) || environment == nullptr) {
        abandon_setup(shell, hresult_text(kRuntimeStartFailure, error));
        return S_OK;
    }
    // Stored before the controller is requested, because on_request later uses it to build its
    // responses.
    shell.environment = environment;
    if (auto created = create_window(shell); !created) {
        abandon_setup(shell, created.error());
        return S_OK;
    }
    auto* handler = make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT,
                                 ICoreWebView2Controller*>(
        IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
        [&shell](HRESULT done, ICoreWebView2Controller* made) {
            return on_controller(shell, done, made);
        });
    HRESULT started = environment->CreateCoreWebView2Controller(shell.window, handler);
    // Drops this function's own reference; the runtime holds one for as long as it needs the
    // handler.
    handler->Release();
    if (FAILED(started)) abandon_setup(shell, hresult_text("cannot create the web view", started));
    return S_OK;
}

// Nothing is shown until the web view exists: without the runtime this fails at once.
Result<void> start_web_view(ShellWindow& shell) {
    auto* handler = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                                 HRESULT, ICoreWebView2Environment*>(
        IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
        [&shell](HRESULT done, ICoreWebView2Environment* made) {
            return on_environment(shell, done, made);
        });
    std::wstring profile = profile_folder().wstring();
    // An empty profile path becomes null, which leaves the choice of folder to the runtime.
    HRESULT started = shell.make_environment(profile.empty() ? nullptr : profile.c_str(), handler);
    handler->Release();
    // The message loop is not running yet, so the error is returned instead of going through
    // abandon_setup.
    if (FAILED(started)) return fail(hresult_text(kRuntimeStartFailure, started));
    return {};
}

}  // namespace

// The delivery function captures `this`, so the object must keep its address.
ShellWindow::ShellWindow(AppContext app_context, EnvironmentFactory factory)
    : make_environment(std::move(factory)),
      core(std::move(app_context), main_thread,
           [this](const std::string& script) { run_script(*this, script); }) {}

// Builds text such as "cannot start COM: <system text> (0x80070005)"; without a system text only
// the code follows the colon.
std::string hresult_text(const char* what, HRESULT result) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
    std::string cause = platform::error_text(static_cast<DWORD>(result));
    return std::string(what) + ": " + (cause.empty() ? "" : cause + " ") + "(" + code + ")";
}

Result<void> checked(HRESULT result, const char* what) {
    // FAILED tests for negative values, so S_FALSE counts as success.
    if (FAILED(result)) return fail(hresult_text(what, result));
    return {};
}

void abandon_setup(ShellWindow& shell, std::string failure) {
    // The first failure is kept, since later ones may only follow from it. Posting the quit
    // message does not stop the caller, which must return by itself.
    if (!shell.setup_failure) shell.setup_failure = std::move(failure);
    ::PostQuitMessage(1);
}

Result<void> run_app(AppContext context) {
    auto ran = run_window(std::move(context), [](LPCWSTR profile, auto* done) {
        // The null folder selects the runtime installed on the machine.
        return ::CreateCoreWebView2EnvironmentWithOptions(nullptr, profile, nullptr, done);
    });
    // The prompt gets the error text of any failure, and the caller still receives the failure
    // afterwards.
    if (!ran) offer_runtime_download(ran.error());
    return ran;
}

Result<void> run_window(AppContext context, EnvironmentFactory environment) {
    if (HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); FAILED(com))
        return fail(hresult_text("cannot start COM", com));
    // Never destroyed: the process ends when the window closes, without waiting for a
    // task still running on a worker thread.
    auto* shell = new ShellWindow(std::move(context), std::move(environment));
    ShellOperations window_operations;
    add_window_operations(*shell, window_operations);
    // The dispatcher must exist before the web view starts, because on_message uses it without a
    // null check.
    if (auto started = shell->core.start_dispatcher(std::move(window_operations)); !started)
        return started;
    if (auto started = start_web_view(*shell); !started) return fail(started);
    MSG message;
    // GetMessageW returns 0 for the quit message and -1 on error; both end the loop.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    if (shell->setup_failure) return fail(*shell->setup_failure);
    return {};
}

}  // namespace quenlark::shell
