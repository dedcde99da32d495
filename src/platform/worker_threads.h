#pragma once
// A few threads that run one job each and are waited for together: the extraction's pool.

#include <functional>

namespace quenlark::platform {

// The processors this process may run on (its affinity, not merely the machine's count);
// at least 1.
unsigned usable_processors();

// Runs `job(0)` on the calling thread and `job(1)` to `job(count - 1)` on threads of their
// own, and returns once every one has returned. A thread the system refuses to create is
// skipped, so the jobs must share their work rather than own a fixed part of it. Gives how
// many jobs ran (at least 1).
unsigned run_on_threads(unsigned count, const std::function<void(unsigned)>& job);

}  // namespace quenlark::platform
