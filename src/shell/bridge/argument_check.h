#pragma once
// Checks a call's arguments against a command's declared keys, one key at a time in
// declaration order; the first key that fails gives the rejection text.

#include "platform/result.h"
#include "shell/bridge/command.h"

namespace quenlark::shell {

// `bytes_payload` is set when the page sent raw bytes instead of a JSON argument object.
Result<void> check_arguments(const Command& command, const Json& args, bool bytes_payload);

}  // namespace quenlark::shell
