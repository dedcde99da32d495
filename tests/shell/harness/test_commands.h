#pragma once
// Commands of the shell's test harness: enough to exercise every path of the bridge.

#include "shell/bridge/command.h"

namespace quenlark::testing {

// "echo" (text), "pair" (name, flag), "count", "fail", "report" (text: printed to
// standard output), "emit_burst" (event; count events 0…count-1 from a worker thread),
// "sleep" (a long asynchronous task), "stamp" and "stamp_gaps" (the native times between
// consecutive "stamp" calls, for the round-trip benchmark).
shell::CommandTable test_commands();

}  // namespace quenlark::testing
