/*
 * Connects the core to the page: the constructor gives it a callback that evaluates script in the
 * view and ignores the result.
 */
#include "shell/gtk/shell_window.h"

namespace quenlark::shell {

namespace {

void run_script(ShellWindow& shell, const std::string& script) {
    // Script sent before open_window has set the view is dropped.
    if (shell.view == nullptr) return;
    webkit_web_view_evaluate_javascript(shell.view, script.c_str(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

}  // namespace

ShellWindow::ShellWindow(AppContext app_context)
    : core(std::move(app_context), main_thread,
           [this](const std::string& script) { run_script(*this, script); }) {}

}  // namespace quenlark::shell
