#pragma once

#include "platform/result.h"
#include "shell/app_context.h"

namespace quenlark {

// The installer's context: its page, its commands, its icon and a fresh call key.
Result<shell::AppContext> build_app_context();

}  // namespace quenlark
