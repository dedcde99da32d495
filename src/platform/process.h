#pragma once
// Child processes: run a helper program and collect what it says, or start an application
// that lives on without us.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/result.h"

namespace quenlark::platform {

struct CapturedRun {
    // The exit status; a process ended by a signal gives 128 plus the signal's number.
    int exit_code = 0;
    std::string standard_output;
    std::string standard_error;
};

// Starts `program` by bare name through the executable search path, with `args` as separate
// arguments, no terminal and an empty standard input; waits for it without a time limit.
// Fails only when the program cannot be started, with the OS's description of why.
Result<CapturedRun> run_and_capture(const std::string& program,
                                    const std::vector<std::string>& args);

// Starts `executable` with no arguments in a session of its own, with our environment,
// current directory and standard handles, and returns once it runs. Nothing is kept: the
// process is not our child afterwards, so it never lingers as a zombie of ours.
Result<void> spawn_detached(const std::filesystem::path& executable);

}  // namespace quenlark::platform
