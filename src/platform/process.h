#pragma once
// Child processes: run a helper program and collect what it says, or start an application
// that lives on without us.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/result.h"

namespace quenlark::platform {

struct CapturedRun {
    // The exit status as a signed number. A process that the system ended rather than one
    // that exited has the number the system's own shell reports for such an end.
    int exit_code = 0;
    std::string standard_output;
    std::string standard_error;
};

// Starts `program` by bare name through the system's executable search, with `args` as
// separate arguments, no console or terminal and an empty standard input; waits for it
// without a time limit. Fails only when the program cannot be started, with the OS's cause.
Result<CapturedRun> run_and_capture(const std::string& program,
                                    const std::vector<std::string>& args);

// Starts `executable` with no arguments, detached from us, with our environment, current
// directory and standard handles and no console of its own, and returns once it exists.
// Nothing is kept: no handle, no wait, nothing the process's end must be reported to.
Result<void> spawn_detached(const std::filesystem::path& executable);

}  // namespace quenlark::platform
