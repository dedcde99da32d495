/*
 * Finds the application's executable under the install path and starts it detached, turning either
 * failure into a message for the caller.
 */
#include "commands/launch.h"

#include "app_layout/find_main_executable.h"
#include "log/install_log.h"
#include "platform/process.h"
#include "platform/utf8.h"

namespace quenlark::commands {

Result<void> launch_app(const std::string& install_path) {
    auto executable = app_layout::find_main_executable(platform::path_from_text(install_path));
    if (!executable) return fail(app_layout::missing_executable_message(install_path));
    auto started = platform::spawn_detached(*executable);
    // Logged before the error return, so failed starts are recorded as well.
    log::event("launch " + platform::path_text(*executable) +
               (started ? ": started" : ": failed, " + started.error()));
    if (!started) return fail("Failed to launch: " + started.error());
    return {};
}

}  // namespace quenlark::commands
