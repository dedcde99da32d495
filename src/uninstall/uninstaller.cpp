#include "uninstall/uninstaller.h"

#include <chrono>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "app_layout/app_layout.h"
#include "app_layout/install_record.h"
#include "log/install_log.h"
#include "platform/app_list_entry.h"
#include "platform/running_copies.h"
#include "platform/tree_removal.h"
#include "platform/utf8.h"
#include "uninstall/kill_point.h"
#include "uninstall/shortcut_rule.h"

namespace quenlark::uninstall {
namespace {

namespace fs = std::filesystem;
using platform::path_text;

// The first failure of a removal that goes on past what resists.
struct FirstFailure {
    std::optional<std::string> message;

    void note(const fs::path& path, const std::error_code& error) {
        if (!message) message = "Cannot remove " + path_text(path) + ": " + error.message();
    }
    Result<void> result() const {
        if (message) return fail(*message);
        return {};
    }
};

void remove_tree(const fs::path& path, FirstFailure& failure) {
    auto removed = platform::remove_tree(path);
    if (!removed && !failure.message) failure.message = removed.error();
}

// A program that has just ended, or a helper of the window, may hold a file a moment longer.
Result<void> remove_retried(const fs::path& path) {
    std::error_code error;
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(250));
        if (fs::remove(path, error) || !error) return {};
    }
    return fail("Cannot remove " + path_text(path) + ": " + error.message());
}

// Each step's result goes to the install log as it happens.
Result<void> logged(Result<void> step, const std::string& done) {
    log::event(step ? done : step.error());
    return step;
}

// Everything in the folder except what lets the user come back: the record and the
// uninstaller go last, once the rest is really gone.
Result<void> remove_contents(const fs::path& install_dir) {
    const fs::path keep[] = {install_dir / app_layout::kRecordFileName,
                             install_dir / app_layout::uninstaller_name()};
    FirstFailure failure;
    std::error_code error;
    fs::directory_iterator it(install_dir, error), end;
    for (; !error && it != end; it.increment(error)) {
        if (it->path() != keep[0] && it->path() != keep[1]) remove_tree(it->path(), failure);
    }
    if (error) failure.note(install_dir, error);
    return failure.result();
}

// A shortcut already gone is no failure; one the rules do not allow is left and named.
Result<void> remove_shortcuts(const app_layout::InstallRecord& record, Outcome& outcome) {
    FirstFailure failure;
    for (const auto& shortcut : record.shortcuts) {
        std::error_code error;
        if (fs::symlink_status(shortcut, error).type() == fs::file_type::not_found) continue;
        if (auto refusal = shortcut_refusal(shortcut, record.executable)) {
            log::event(*refusal);
            outcome.refused.push_back(*refusal);
            continue;
        }
        if (!fs::remove(shortcut, error) && error)
            failure.note(shortcut, error);
        else
            log::event("removed the shortcut " + path_text(shortcut));
    }
    return failure.result();
}

}  // namespace

Result<Outcome> empty_installation(const fs::path& install_dir) {
    auto record = app_layout::load_install_record(install_dir);
    log::event(record ? "removing the installation in " + path_text(install_dir) : record.error());
    if (!record) return fail(record);
    for (const auto& refusal : record->refused) log::event(refusal);
    platform::stop_processes_in(install_dir);
    auto emptied = remove_contents(install_dir);
    if (!logged(emptied, "removed the contents of " + path_text(install_dir))) return fail(emptied);
    kill_point("contents");
    Outcome outcome{record->refused};
    if (auto removed = remove_shortcuts(*record, outcome); !removed) {
        log::event(removed.error());
        return fail(removed);
    }
    kill_point("shortcuts");
    return outcome;
}

// The entry goes first, while the uninstaller is still there: an uninstall ended at any point
// leaves either an entry that can finish it or no entry at all, never one leading nowhere.
// The entry is named after the folder as the installer spelled it, not after the drive the
// uninstaller happens to be started from.
Result<void> finish_uninstall(const fs::path& install_dir) {
    auto record = app_layout::load_install_record(install_dir);
    if (!record) {
        log::event(record.error());
        return fail(record);
    }
    auto unlisted = platform::remove_app_list_entry(record->install_dir);
    if (!logged(unlisted, "removed the app list entry")) return unlisted;
    kill_point("entry");
    // The record goes after the uninstaller: while the uninstaller's own file resists, the
    // record keeps the folder recognisable as an installation to finish removing.
    for (const fs::path& last : {install_dir / app_layout::uninstaller_name(),
                                 install_dir / app_layout::kRecordFileName, install_dir}) {
        if (auto gone = remove_retried(last); !logged(gone, "removed " + path_text(last)))
            return gone;
    }
    return {};
}

Result<Outcome> uninstall_installation(const fs::path& install_dir) {
    auto emptied = empty_installation(install_dir);
    if (!emptied) return emptied;
    if (auto finished = finish_uninstall(install_dir); !finished) return fail(finished);
    return emptied;
}

}  // namespace quenlark::uninstall
