#pragma once

#include "shell/bridge/command.h"

namespace quenlark {

// "uninstall_app": no arguments, runs on the worker pool and removes the installation the
// running uninstaller belongs to. Fails with the engine's message, which names the file that
// resisted, so the page can show it and offer Retry. Answers {"refused": [sentence…]}: what
// the record named but the uninstaller left alone.
shell::Command uninstall_command();

}  // namespace quenlark
