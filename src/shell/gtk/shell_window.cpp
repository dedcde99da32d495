#include "shell/gtk/shell_window.h"

namespace quenlark::shell {

namespace {

void deliver_events(ShellWindow& shell) {
    std::string script = shell.events.take_delivery_script();
    if (script.empty() || shell.view == nullptr) return;
    webkit_web_view_evaluate_javascript(shell.view, script.c_str(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

}  // namespace

ShellWindow::ShellWindow(AppContext app_context)
    : context(std::move(app_context)),
      events([this] { main_thread.post([this] { deliver_events(*this); }); }) {}

}  // namespace quenlark::shell
