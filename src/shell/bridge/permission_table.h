#pragma once
// Which of the shell's own operations ("group|operation") the page of the window "main"
// may call. The application commands need no entry.

#include <span>
#include <string_view>

namespace quenlark::shell {

// Shell operations are named "group|operation"; application commands never contain "|".
bool is_shell_operation(std::string_view name);

std::span<const std::string_view> main_window_permissions();

bool is_permitted(std::string_view operation);

}  // namespace quenlark::shell
