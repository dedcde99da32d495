/*
 * Gathers what the installer's window needs, generating the call key first so that a failure
 * returns before a context is made.
 */
#include "app/build_app_context.h"

#include "app/command_table.h"
#include "app/embedded_resources.h"

namespace quenlark {

Result<shell::AppContext> build_app_context() {
    auto key = shell::CallKey::generate();
    if (!key) return fail(key);
    return shell::AppContext{generated::page_assets(), application_commands(),
                             generated::window_icon(), std::move(*key)};
}

}  // namespace quenlark
