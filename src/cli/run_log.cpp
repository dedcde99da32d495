/*
 * Writes the opening lines of a run's log. open_run_log picks the log's kind from the mode, opens
 * it and then records the settings, with mode_name and key_ids supplying the readable parts.
 */
#include "cli/run_log.h"

#include "install/download/download.h"
#include "install/signature/archive_signature.h"
#include "install/signature/publisher_keys.h"
#include "log/install_log.h"
#include "platform/utf8.h"

namespace quenlark::cli {
namespace {

// There is no default label, so compilers that warn about unhandled enumerators will point here
// when a mode is added.
const char* mode_name(RunMode mode) {
    switch (mode) {
        case RunMode::QuietInstall:
            return "quiet install";
        case RunMode::UninstallWindow:
            return "uninstall window";
        case RunMode::QuietUninstall:
            return "quiet uninstall";
        case RunMode::FinishUninstall:
            return "the uninstaller's finishing copy";
        case RunMode::Window:
        case RunMode::Help:
        case RunMode::Version:
            break;
    }
    return "wizard";
}

// Joins the ids with commas. A line that does not parse keeps its place as "(malformed)" and the
// rest are still listed.
std::string key_ids() {
    auto lines = install::compiled_publisher_keys();
    if (!lines) return "none: this build does not check signatures";
    std::string ids;
    for (const std::string& line : *lines) {
        auto key = install::parse_public_key(line);
        ids += (ids.empty() ? "" : ", ") + (key ? install::key_id_text(key->id) : "(malformed)");
    }
    return ids;
}

}  // namespace

void open_run_log(const Options& options, const std::vector<std::string>& args) {
    bool installs = options.mode == RunMode::Window || options.mode == RunMode::QuietInstall;
    // Comes before the events so that they land in this log. log_file is empty unless --log was
    // given.
    log::open(platform::path_from_text(options.log_file), installs ? "install" : "uninstall");
    std::string command_line;
    // Each argument brings its own leading space and is not quoted, so an argument containing a
    // space looks like two.
    for (const std::string& arg : args) command_line += " " + platform::to_valid_utf8(arg);
    log::event("Quenlark Installer " QUENLARK_VERSION ", " + std::string(mode_name(options.mode)) +
               ", command line:" + command_line);
    log::event("download hosts: " + install::default_primary_host() + " (primary), " +
               install::default_mirror_host() + " (mirror)");
    log::event("publisher keys: " + key_ids());
}

}  // namespace quenlark::cli
