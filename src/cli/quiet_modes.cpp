/*
 * Runs the modes that have no window and turns each outcome into an exit status. Normal lines go
 * through say to standard output and errors through failure to standard error, so a script can
 * separate them. Each function stops at the first failed step, except that finish_uninstall still
 * arranges its own cleanup.
 */
#include "cli/quiet_modes.h"

#include <string>

#include "commands/shortcuts/shortcuts.h"
#include "log/install_log.h"
#include "platform/handover.h"
#include "platform/standard_error.h"
#include "platform/utf8.h"
#include "uninstall/self_removal.h"
#include "uninstall/uninstaller.h"

namespace quenlark::cli {
namespace {

void say(const std::string& line) { platform::write_standard_output(line + "\n"); }

// Hands the status back so that a caller can report and return in one statement.
ExitStatus failure(const std::string& message, ExitStatus status) {
    platform::write_standard_error(message + "\n");
    return status;
}

}  // namespace

ExitStatus quiet_install(const Options& options, install::InstallServices& services,
                         const commands::ShortcutServices& shortcut_services) {
    say("Installing Quenlark on " + options.drive);
    // Differs from 0, so a first report of 0% is printed.
    int shown = -1;
    auto progress = [&shown](int percent) {
        // Drops repeats of the last value: reports of 0, 0, 1, 1, 2 print three lines.
        if (percent == shown) return;
        shown = percent;
        say("Downloading: " + std::to_string(percent) + "%");
    };
    auto result = install::install_app({options.drive, options.language}, services, progress);
    // Logged before the checks, so failures reach the log too.
    log::event("install " + install::outcome_text(result));
    if (!result) return failure(result.error(), status_for_install_failure(result.error()));
    // A result can arrive and still describe a failed installation; both kinds of failure get
    // their status from the message text.
    if (!result->success) {
        const std::string& message = result->error.value_or("Installation failed");
        return failure(message, status_for_install_failure(message));
    }
    say("Installed into " + result->install_path);
    // Needs the path the installation reported. If this fails the status is Failed, but nothing
    // here undoes the installation.
    auto made = commands::create_shortcuts(result->install_path, options.desktop_shortcut,
                                           options.start_menu_shortcut, shortcut_services);
    if (!made) return failure(made.error(), ExitStatus::Failed);
    say("Done");
    return ExitStatus::Success;
}

ExitStatus quiet_uninstall() {
    auto removed = uninstall::uninstall_self(uninstall::Asker::Script);
    if (!removed) return failure(removed.error(), ExitStatus::Failed);
    // What was left alone on purpose does not fail the removal, but is named.
    for (const auto& refusal : removed->refused) platform::write_standard_error(refusal + "\n");
    return ExitStatus::Success;
}

ExitStatus finish_uninstall(const Options& options) {
    // Must come first: the files to remove belong to a process that may still be running.
    auto waited = platform::wait_for_original(options.after);
    if (!waited) return failure(waited.error(), ExitStatus::Failed);
    auto finished = uninstall::finish_uninstall(platform::path_from_text(options.finish_dir));
    // Requested before `finished` is checked, so the temporary folder is dealt with even when
    // finishing failed. If both fail, the finishing error is the one reported.
    auto removal = platform::remove_own_folder_after_exit();
    if (!finished) return failure(finished.error(), ExitStatus::Failed);
    if (!removal) return failure(removal.error(), ExitStatus::Failed);
    return ExitStatus::Success;
}

}  // namespace quenlark::cli
