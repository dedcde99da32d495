#pragma once
// Which of the shell's own operations ("group|operation") the page of the window "main"
// may call. The application commands need no entry: the command table of each role holds
// only what that role's page may call.

#include <span>
#include <string_view>

namespace quenlark::shell {

// Shell operations are named "group|operation"; application commands never contain "|".
bool is_shell_operation(std::string_view name);

std::span<const std::string_view> main_window_permissions();

// The installer's page may use the whole table; the uninstaller's page only the window's own
// operations, so a page that removes an installation can reach nothing else.
enum class PageRole { Installer, Uninstaller };

bool is_permitted(std::string_view operation, PageRole role = PageRole::Installer);

}  // namespace quenlark::shell
