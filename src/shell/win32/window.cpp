#include <memory>
#include <vector>

#include "platform/win32/os_error.h"
#include "platform/win32/wide_text.h"
#include "shell/dpi_scale.h"
#include "shell/identity.h"
#include "shell/win32/shell_window.h"

namespace quenlark::shell {

namespace {

constexpr wchar_t kClassName[] = L"QuenlarkInstallerWindow";
// Frameless and fixed in size; the system menu and minimise box let the taskbar button
// minimise, restore and close it.
constexpr DWORD kStyle = WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

// A 32-bit icon with its alpha channel, from the context's RGBA picture.
HICON make_icon(const WindowIcon& icon) {
    if (icon.rgba.empty() || icon.rgba.size() != static_cast<std::size_t>(icon.width) *
                                                     static_cast<std::size_t>(icon.height) * 4)
        return nullptr;
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = icon.width;
    header.bV5Height = -icon.height;  // top-down rows, as in the picture
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = ::GetDC(nullptr);
    HBITMAP colour = ::CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header),
                                        DIB_RGB_COLORS, &bits, nullptr, 0);
    ::ReleaseDC(nullptr, screen);
    if (colour == nullptr) return nullptr;
    auto* pixels = static_cast<std::uint8_t*>(bits);
    for (std::size_t i = 0; i < icon.rgba.size(); i += 4) {
        pixels[i] = icon.rgba[i + 2];
        pixels[i + 1] = icon.rgba[i + 1];
        pixels[i + 2] = icon.rgba[i];
        pixels[i + 3] = icon.rgba[i + 3];
    }
    // The alpha channel decides; the mask (all zero, rows padded to 16 bits) keeps every pixel.
    std::vector<std::uint8_t> clear(static_cast<std::size_t>((icon.width + 15) / 16 * 2) *
                                    static_cast<std::size_t>(icon.height));
    HBITMAP mask = ::CreateBitmap(icon.width, icon.height, 1, 1, clear.data());
    ICONINFO info{TRUE, 0, 0, mask, colour};
    HICON made = ::CreateIconIndirect(&info);
    ::DeleteObject(mask);
    ::DeleteObject(colour);
    return made;
}

SIZE window_size(HWND window) {
    UINT dpi = ::GetDpiForWindow(window);
    return {scaled_to_dpi(kWindowWidth, dpi), scaled_to_dpi(kWindowHeight, dpi)};
}

// The web view gives up the runtime's objects when the window goes, so that nothing it holds
// outlives the window.
void close_web_view(ShellWindow& shell) {
    if (shell.controller) shell.controller->Close();
    shell.view.Reset();
    shell.controller.Reset();
    shell.environment.Reset();
}

void on_size(ShellWindow& shell, WPARAM kind) {
    if (!shell.controller) return;
    // A minimised view is hidden, as the runtime asks, so that it can idle.
    shell.controller->put_IsVisible(kind != SIZE_MINIMIZED);
    RECT bounds;
    ::GetClientRect(shell.window, &bounds);
    shell.controller->put_Bounds(bounds);
}

LRESULT handle(ShellWindow& shell, HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case kWakeMessage:
            shell.main_thread.run_queued();
            return 0;
        case WM_SIZE:
            on_size(shell, w);
            return 0;
        case WM_MOVE:
            // The runtime places its pop-ups and reports the page to accessibility tools
            // from where it last heard the window is.
            if (shell.controller) shell.controller->NotifyParentWindowPositionChanged();
            return 0;
        case WM_SYSCOMMAND:
            // Fixed in size: maximising would only move the window to the screen's corner.
            if ((w & 0xFFF0) == SC_MAXIMIZE) return 0;
            return ::DefWindowProcW(window, message, w, l);
        case WM_NCLBUTTONDBLCLK:
            if (w == HTCAPTION) return 0;  // the page's drag strip, double-clicked
            return ::DefWindowProcW(window, message, w, l);
        case WM_SETFOCUS:
            if (shell.controller)
                shell.controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
            return 0;
        case WM_GETMINMAXINFO: {
            // Neither larger nor smaller than 1100 x 800 logical pixels, maximised or not.
            auto* limits = reinterpret_cast<MINMAXINFO*>(l);
            SIZE size = window_size(window);
            limits->ptMinTrackSize = limits->ptMaxTrackSize =
                limits->ptMaxSize = {size.cx, size.cy};
            return 0;
        }
        case WM_DPICHANGED: {
            const auto* suggested = reinterpret_cast<const RECT*>(l);
            SIZE size = window_size(window);
            ::SetWindowPos(window, nullptr, suggested->left, suggested->top, size.cx, size.cy,
                           SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_DESTROY:
            close_web_view(shell);
            ::PostQuitMessage(0);
            return 0;
        default:
            return ::DefWindowProcW(window, message, w, l);
    }
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* shell = reinterpret_cast<ShellWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (shell == nullptr) return ::DefWindowProcW(window, message, w, l);
    return handle(*shell, window, message, w, l);
}

}  // namespace

Result<void> create_window(ShellWindow& shell) {
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.style = CS_DROPSHADOW;
    type.lpfnWndProc = window_procedure;
    type.hInstance = instance;
    type.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    type.hbrBackground = ::CreateSolidBrush(RGB(10, 10, 15));
    type.hIcon = make_icon(shell.core.context.icon);
    // The title bar's and the task switcher's small icon, scaled from the same picture.
    type.hIconSm =
        static_cast<HICON>(::CopyImage(type.hIcon, IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                       ::GetSystemMetrics(SM_CYSMICON), 0));
    type.lpszClassName = kClassName;
    if (::RegisterClassExW(&type) == 0)
        return fail("cannot register the window class: " + platform::last_error().message);
    // Made as an overlapped window, the only kind the system places itself (a pop-up would
    // sit at 0,0), then made frameless; sized for the system's DPI first, then for the DPI
    // of the monitor it lands on.
    UINT dpi = ::GetDpiForSystem();
    HWND window = ::CreateWindowExW(
        WS_EX_APPWINDOW, kClassName, platform::widen(kWindowTitle).c_str(), WS_OVERLAPPEDWINDOW,
        CW_USEDEFAULT, CW_USEDEFAULT, scaled_to_dpi(kWindowWidth, dpi),
        scaled_to_dpi(kWindowHeight, dpi), nullptr, nullptr, instance, nullptr);
    if (window == nullptr)
        return fail("cannot create the window: " + platform::last_error().message);
    shell.window = window;
    shell.main_thread.attach(window);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&shell));
    ::SetWindowLongPtrW(window, GWL_STYLE, kStyle);
    SIZE size = window_size(window);
    ::SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return {};
}

void WindowMainThread::post(std::function<void()> job) {
    std::lock_guard lock(m_mutex);
    m_jobs.push_back(std::move(job));
    wake();
}

void WindowMainThread::attach(HWND window) {
    std::lock_guard lock(m_mutex);
    m_window = window;
    if (!m_jobs.empty()) wake();
}

// A wake that cannot be posted (the queue is full, or there is no window yet) is tried
// again with the next job; the jobs wait meanwhile.
void WindowMainThread::wake() {
    if (m_window != nullptr && !m_wake_posted)
        m_wake_posted = ::PostMessageW(m_window, kWakeMessage, 0, 0) != FALSE;
}

void WindowMainThread::run_queued() {
    std::deque<std::function<void()>> jobs;
    {
        std::lock_guard lock(m_mutex);
        jobs.swap(m_jobs);
        m_wake_posted = false;
    }
    for (auto& job : jobs) job();
}

}  // namespace quenlark::shell
