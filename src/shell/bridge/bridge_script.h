#pragma once
// The script the shell injects at document start into the private origin's top frame
// (bridge_script.js). It holds the call key in a closure and reaches the native side only
// through the transport the window toolkit supplies.

#include <string>
#include <string_view>

namespace quenlark::shell {

// `transport` is a script expression giving a function that posts one call's JSON text and
// returns a promise of the reply's JSON text.
std::string bridge_script(std::string_view call_key, std::string_view transport);

// bridge_script.js as compiled in.
std::string_view bridge_script_source();

}  // namespace quenlark::shell
