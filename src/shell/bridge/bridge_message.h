#pragma once
// The JSON texts that travel between the injected script and the native side.

#include <string>
#include <string_view>

#include "shell/bridge/dispatcher.h"

namespace quenlark::shell {

// {"key": text, "name": text, "args": value, "bytes": boolean}. A text that is not such an
// object, or that nests arrays and objects more than 64 deep, gives a call with an empty
// key, which the dispatcher refuses.
Call parse_call(std::string_view message);

// {"ok": true, "value": …} or {"ok": false, "error": …}.
std::string encode_reply(const Result<Json>& result);

}  // namespace quenlark::shell
