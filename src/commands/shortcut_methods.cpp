/*
 * Three independent ways to create a .lnk file: bytes written by a built-in writer, a PowerShell
 * command and a VBScript file run by cscript. Each logs its steps under its own number and counts
 * as successful only once the link exists on disk. False means the method did not produce the
 * link; the two script methods return an Error when their host program cannot be launched.
 */
#include "commands/shortcut_methods.h"

#include <string>
#include <system_error>

#include "commands/shortcut_scripts.h"
#include "commands/shortcut_text.h"
#include "platform/private_file.h"
#include "platform/process.h"
#include "platform/utf8.h"

namespace quenlark::commands {
namespace {

namespace fs = std::filesystem;
using platform::path_text;

constexpr const char* kScriptFileName = "quenlark_create_shortcut.vbs";

bool file_exists(const fs::path& path) {
    std::error_code error;
    // With an error code, a failed query counts as "not there" instead of throwing.
    return fs::exists(path, error);
}

ShortcutTexts texts_of(const ShortcutFiles& files) {
    return {path_text(files.link), path_text(files.executable), path_text(files.work_dir)};
}

// The exit code and any non-blank output, under the method's prefix.
void log_run(const platform::CapturedRun& run, const std::string& method, const LogLine& log) {
    log(method + ": exit_code=" + std::to_string(run.exit_code));
    std::string out = trimmed(run.standard_output);
    std::string err = trimmed(run.standard_error);
    if (!out.empty()) log(method + " stdout: " + out);
    if (!err.empty()) log(method + " stderr: " + err);
}

// Exit code 0 is not enough, as a script can end normally without having saved the link.
bool produced(const platform::CapturedRun& run, const ShortcutFiles& files) {
    return run.exit_code == 0 && file_exists(files.link);
}

}  // namespace

// Builds the link's bytes in memory, then saves them. Failures in either step become a log line
// and false, so the caller gets no error text.
bool try_built_in_writer(const ShortcutFiles& files, const BuiltInWriter& writer,
                         const LogLine& log) {
    log("Method 1: " + writer.name);
    auto bytes = writer.build(files.executable, files.work_dir);
    if (!bytes) {
        log("Method 1 FAILED: " + writer.build_step + " error: " + bytes.error());
        return false;
    }
    auto saved = writer.save(files.link, *bytes);
    if (!saved) {
        log("Method 1 FAILED: " + writer.name + " error: " + saved.error());
        return false;
    }
    if (!file_exists(files.link)) {
        log("Method 1: " + writer.name + " reported success but the file does not exist");
        return false;
    }
    log("Method 1 SUCCESS: .lnk created via " + writer.name);
    return true;
}

Result<bool> try_powershell(const ShortcutFiles& files, const LogLine& log) {
    log("Method 2: PowerShell WScript.Shell COM");
    // The options skip profile scripts and prompts, so the run does not depend on the user's setup
    // or wait for input.
    auto run = platform::run_and_capture(
        "powershell", {"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-Command",
                       powershell_command(texts_of(files))});
    if (!run) {
        log("Method 2 FAILED: cannot launch powershell: " + run.error());
        return Error{"Failed to launch shortcut creation script: " + run.error()};
    }
    // Logged before the outcome is judged, so the output of a failed run is kept.
    log_run(*run, "Method 2", log);
    if (!produced(*run, files)) return false;
    log("Method 2 SUCCESS: .lnk created via PowerShell COM");
    return true;
}

// Takes the temporary folder as a Result, so a failed lookup is logged here like a failed write
// and gives false.
Result<bool> try_vbscript(const ShortcutFiles& files, const Result<fs::path>& temp_dir,
                          const LogLine& log) {
    log("Method 3: VBScript cscript fallback");
    // The empty path is never used: without a folder, `written` holds the error and the function
    // returns below.
    fs::path script = temp_dir ? *temp_dir / kScriptFileName : fs::path();
    auto written = temp_dir ? platform::write_private_file(script, vbscript_text(texts_of(files)))
                            : Result<void>(Error{temp_dir.error()});
    if (!written) {
        log("Method 3 FAILED: cannot write VBS script: " + written.error());
        return false;
    }
    auto run = platform::run_and_capture("cscript", {"//Nologo", path_text(script)});
    if (!run) {
        log("Method 3 FAILED: cannot launch cscript: " + run.error());
        return Error{"Failed to launch VBS script: " + run.error()};
    }
    log_run(*run, "Method 3", log);
    std::error_code ignored;
    // Done after the captured run has ended, when cscript no longer needs the file. A failed
    // removal does not change the result.
    fs::remove(script, ignored);
    if (!produced(*run, files)) return false;
    log("Method 3 SUCCESS: .lnk created via VBScript");
    return true;
}

}  // namespace quenlark::commands
