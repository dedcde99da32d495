/*
 * Decides from the command line what this process does and carries it through to an exit status. A
 * bad option, help and version print their text and end before the run log is opened. The quiet
 * modes then run without a window, and what remains builds an application context, on a thread of
 * its own, and runs the window. The helpers that end the process are marked noreturn, and run()
 * relies on that: it has no returns between its steps.
 */
#include "app/run.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/build_app_context.h"
#include "cli/options.h"
#include "cli/quiet_modes.h"
#include "cli/run_log.h"
#include "install/machine_services.h"
#include "log/install_log.h"
#include "platform/own_executable.h"
#include "platform/stack_thread.h"
#include "platform/standard_error.h"
#include "platform/utf8.h"
#include "shell/app.h"
#include "shell/window_profile.h"
#include "uninstall/log_removal.h"
#include "uninstall/uninstaller.h"

namespace quenlark {

namespace {

// 8 MiB, or 8388608 bytes, for the thread that builds the context.
constexpr std::size_t kStartupStackBytes = 8 * 1024 * 1024;

[[noreturn]] void fatal(const std::string& message) {
    log::event("Failed to setup app: " + message);
    std::fprintf(stderr, "Failed to setup app: %s\n", message.c_str());
    std::exit(EXIT_FAILURE);
}

// The quiet modes run here and end the process.
[[noreturn]] void run_without_window(const cli::Options& options) {
    cli::ExitStatus status = cli::ExitStatus::Failed;
    if (options.mode == cli::RunMode::QuietInstall) {
        install::MachineServices services;
        status = cli::quiet_install(options, services, commands::native_shortcut_services());
    } else if (options.mode == cli::RunMode::FinishUninstall) {
        status = cli::finish_uninstall(options);
        // Last, as the window that asked for the removal has ended by now.
        if (auto forgotten = shell::remove_window_profile(); !forgotten)
            std::fprintf(stderr, "%s\n", forgotten.error().c_str());
        // A removal that failed keeps its log, so the reason can still be read.
        if (status == cli::ExitStatus::Success) uninstall::remove_log_folder();
    } else {
        // Of the three modes run() sends here, QuietUninstall is the one left.
        status = cli::quiet_uninstall();
    }
    log::event("exit status " + std::to_string(static_cast<int>(status)));
    // A removal that succeeded has taken its log along (on Windows the copy will).
    bool log_stays =
        options.mode == cli::RunMode::QuietInstall ||
        (options.mode == cli::RunMode::QuietUninstall && status != cli::ExitStatus::Success);
    // A quiet uninstall that ends with status 1 prints the path, one that ends with 0 does not,
    // and FinishUninstall never does, whatever its status.
    if (auto log_file = log::path(); log_file && log_stays)
        platform::write_standard_output("Log: " + platform::path_text(*log_file) + "\n");
    // _Exit does not promise to flush buffered output as exit does, so it is written out first.
    std::fflush(nullptr);
    std::_Exit(static_cast<int>(status));
}

// The modes a script or a person at a console reads the answer of.
bool answers_on_console(const Result<cli::Options>& options) {
    // A bad option leaves no mode to look at, but its message and the usage text still have to be
    // seen.
    if (!options) return true;
    cli::RunMode mode = options->mode;
    return mode == cli::RunMode::QuietInstall || mode == cli::RunMode::QuietUninstall ||
           mode == cli::RunMode::Help || mode == cli::RunMode::Version;
}

[[noreturn]] void print_and_exit(const std::string& text, cli::ExitStatus status) {
    // Help and version texts go to standard output, where they can be piped; an error text stays
    // out of that stream.
    if (status == cli::ExitStatus::Success)
        platform::write_standard_output(text);
    else
        platform::write_standard_error(text);
    std::fflush(nullptr);
    std::_Exit(static_cast<int>(status));
}

}  // namespace

void run(const std::vector<std::string>& args) {
    const cli::Conventions conventions{platform::slash_asks_for_help()};
    auto options = cli::parse_options(args, conventions);
    // Has to come before the first text is printed, which is the bad option message just below.
    if (answers_on_console(options)) platform::use_parent_console();
    if (!options)
        print_and_exit(options.error() + "\n" + cli::usage_text(conventions),
                       cli::ExitStatus::BadOption);
    if (options->mode == cli::RunMode::Help)
        print_and_exit(cli::usage_text(conventions), cli::ExitStatus::Success);
    if (options->mode == cli::RunMode::Version)
        print_and_exit(cli::version_text(), cli::ExitStatus::Success);
    cli::open_run_log(*options, args);
    if (options->mode == cli::RunMode::QuietInstall ||
        options->mode == cli::RunMode::QuietUninstall ||
        options->mode == cli::RunMode::FinishUninstall)
        run_without_window(*options);

    // Nothing to confirm when the uninstaller sits in no installation: say so without a window.
    std::optional<std::filesystem::path> uninstall_dir;
    // uninstall_dir is set in this mode alone, and further down its presence picks the
    // uninstaller's context over the installer's.
    if (options->mode == cli::RunMode::UninstallWindow) {
        auto dir = uninstall::own_installation();  // checks the record too
        if (!dir) {
            std::fprintf(stderr, "%s\n", dir.error().c_str());
            std::exit(static_cast<int>(cli::ExitStatus::Failed));
        }
        uninstall_dir = *dir;
    }

    std::optional<shell::AppContext> context;
    // The lambda fills context on the other thread. Reading it afterwards works because the call
    // hands back the lambda's result, so the lambda has finished by then.
    auto built = platform::run_on_thread_with_stack(
        kStartupStackBytes, [&context, &uninstall_dir]() -> Result<void> {
            auto made =
                uninstall_dir ? build_uninstall_context(*uninstall_dir) : build_app_context();
            if (!made) return fail(made);
            context.emplace(std::move(*made));
            return {};
        });
    if (!built) fatal(built.error());
    // A build that succeeded has filled context, so it can be dereferenced here.
    if (auto ran = shell::run_app(std::move(*context)); !ran) fatal(ran.error());
    log::event("the window closed");
    // The window has closed: end now, abandoning any task still running on a worker.
    std::fflush(nullptr);
    // _Exit runs no destructors of static objects, which a worker still running could be using.
    std::_Exit(EXIT_SUCCESS);
}

}  // namespace quenlark
