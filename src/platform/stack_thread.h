#pragma once
// Runs a job on a new thread with a given stack size and waits for it: std::thread cannot
// choose its stack size.

#include <cstddef>
#include <functional>

#include "platform/result.h"

namespace quenlark::platform {

// Fails when the thread cannot be created; otherwise gives the job's own result.
Result<void> run_on_thread_with_stack(std::size_t stack_bytes,
                                      const std::function<Result<void>()>& job);

}  // namespace quenlark::platform
