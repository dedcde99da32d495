#include "app/run.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/build_app_context.h"
#include "cli/options.h"
#include "cli/quiet_modes.h"
#include "install/machine_services.h"
#include "platform/stack_thread.h"
#include "shell/app.h"

namespace quenlark {

namespace {

constexpr std::size_t kStartupStackBytes = 8 * 1024 * 1024;

[[noreturn]] void fatal(const std::string& message) {
    std::fprintf(stderr, "Failed to setup app: %s\n", message.c_str());
    std::exit(EXIT_FAILURE);
}

// The quiet modes and the window that is not built run here and end the process.
[[noreturn]] void run_without_window(const cli::Options& options) {
    cli::ExitStatus status = cli::ExitStatus::Failed;
    if (options.mode == cli::RunMode::QuietInstall) {
        install::MachineServices services;
        status = cli::quiet_install(options, services, commands::native_shortcut_services());
    } else if (options.mode == cli::RunMode::QuietUninstall) {
        status = cli::quiet_uninstall();
    } else if (options.mode == cli::RunMode::FinishUninstall) {
        status = cli::finish_uninstall(options);
    } else {
        std::fputs("The uninstall window is not part of this build; use --uninstall --quiet\n",
                   stderr);
    }
    std::fflush(nullptr);
    std::_Exit(static_cast<int>(status));
}

}  // namespace

void run(const std::vector<std::string>& args) {
    auto options = cli::parse_options(args);
    if (!options) {
        std::fprintf(stderr, "%s\n%s\n", options.error().c_str(), cli::usage_text().c_str());
        std::exit(static_cast<int>(cli::ExitStatus::BadOption));
    }
    if (options->mode != cli::RunMode::Window) run_without_window(*options);

    std::optional<shell::AppContext> context;
    auto built =
        platform::run_on_thread_with_stack(kStartupStackBytes, [&context]() -> Result<void> {
            auto made = build_app_context();
            if (!made) return fail(made);
            context.emplace(std::move(*made));
            return {};
        });
    if (!built) fatal(built.error());
    if (auto ran = shell::run_app(std::move(*context)); !ran) fatal(ran.error());
    // The window has closed: end now, abandoning any task still running on a worker.
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}

}  // namespace quenlark
