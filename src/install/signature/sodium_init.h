#pragma once
// libsodium's one-time set-up (it picks the fastest implementations for this processor).

namespace quenlark::install {

// Safe to call from any thread, any number of times.
void ensure_sodium();

}  // namespace quenlark::install
