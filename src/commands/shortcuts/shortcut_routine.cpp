/*
 * Carries one shortcut attempt from location name to finished file. The folder is found and
 * created first, then the log is set up, and then the methods run in turn, sharing one
 * ShortcutFiles and one log function. A method's error ends the attempt with that error, while
 * false from the last method yields the summary message that names the log.
 */
#include "commands/shortcuts/shortcut_routine.h"

#include <string>
#include <system_error>

#include "commands/shortcuts/shortcut_locations.h"
#include "commands/shortcuts/shortcut_methods.h"
#include "platform/temp_dir.h"
#include "platform/utf8.h"

namespace quenlark::commands {
namespace {

namespace fs = std::filesystem;
using platform::path_text;

Result<void> make_folder(const fs::path& folder) {
    std::error_code error;
    // A folder that already exists leaves the error code clear, so making a shortcut again passes
    // here.
    fs::create_directories(folder, error);
    if (error)
        return fail("Failed to create shortcut dir '" + path_text(folder) +
                    "': " + error.message());
    return {};
}

void log_head(const ShortcutFiles& files, std::string_view location, const fs::path& folder,
              const LogLine& log) {
    std::error_code error;
    log("=== create_shortcut start: location=" + std::string(location) + " ===");
    log("exe_path: " + path_text(files.executable));
    log("install_dir: " + path_text(files.work_dir));
    log("shortcut_path: " + path_text(files.link));
    // The error-code overload does not throw; a folder that cannot be examined is logged as
    // "false".
    log(std::string("shortcut_dir exists: ") + (fs::exists(folder, error) ? "true" : "false"));
}

// Runs the methods in order until one makes the file or one ends the attempt.
Result<bool> run_methods(const ShortcutFiles& files, const ShortcutServices& services,
                         const Result<fs::path>& temp_dir, const LogLine& log) {
    if (try_built_in_writer(files, services.writer, log)) return true;
    auto powershell = try_powershell(files, log);
    // Both an error and true end the run here; only false goes on to VBScript.
    if (!powershell || *powershell) return powershell;
    return try_vbscript(files, temp_dir, log);
}

}  // namespace

ShortcutServices native_shortcut_services() {
    return {built_in_writer(platform::native_shortcut_style()),
            [] { return std::chrono::system_clock::now(); }};
}

Result<fs::path> create_shortcut(const fs::path& executable, const fs::path& work_dir,
                                 std::string_view location, const ShortcutServices& services) {
    // Failures to find or make the folder return before the log function exists, so they reach the
    // caller without a line in the shortcut log.
    auto folder = shortcut_folder(location);
    if (!folder) return fail(folder);
    auto made = make_folder(*folder);
    if (!made) return fail(made);

    ShortcutFiles files{*folder / services.writer.file_name, executable, work_dir};
    fs::path log_path = platform::private_temp_dir_path() / kShortcutLogName;
    // Kept as a Result because a missing directory does not stop the attempt: the log falls back
    // to echoing, and try_vbscript receives the reason.
    auto temp_dir = platform::private_temp_dir();
    // Without a private directory nothing is written to disk; lines are still echoed.
    fs::path log_file = temp_dir ? log_path : fs::path();
    // Captures locals by reference, so the function must not be kept beyond this call. The clock
    // is read for each line, which gives every step its own time.
    LogLine log = [&](std::string_view message) {
        write_shortcut_log(log_file, message, services.clock);
    };

    log_head(files, location, *folder, log);
    auto outcome = run_methods(files, services, temp_dir, log);
    if (!outcome) return fail(outcome);
    if (*outcome) return files.link;
    log("ALL METHODS FAILED for this shortcut");
    log("Log file saved to: " + path_text(log_path));
    return fail("Shortcut creation failed for '" + path_text(files.link) + "' (tried " +
                services.writer.name +
                " + PowerShell + VBScript). See log: " + path_text(log_path));
}

}  // namespace quenlark::commands
