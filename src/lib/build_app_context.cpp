/*
 * Assembles what the shell needs to show a page. The uninstaller's context starts as the
 * installer's, with its own fresh key, and then has its commands, start page and role replaced.
 */
#include "lib/build_app_context.h"

#include "lib/command_table.h"
#include "lib/embedded_resources.h"
#include "lib/uninstall_page.h"

namespace quenlark {

Result<shell::AppContext> build_app_context() {
    auto key = shell::CallKey::generate();
    if (!key) return fail(key);
    return shell::AppContext{generated::page_assets(), application_commands(),
                             generated::window_icon(), std::move(*key)};
}

Result<shell::AppContext> build_uninstall_context(const std::filesystem::path& install_dir) {
    auto context = build_app_context();
    if (!context) return context;
    // Assigning replaces the whole table, so none of the installer's commands stay callable.
    context->commands = uninstall_commands();
    context->start_page = uninstall_start_page(install_dir);
    context->role = shell::PageRole::Uninstaller;
    return context;
}

}  // namespace quenlark
