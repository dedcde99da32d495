#pragma once
// The script injected at document start into the private origin's top frame. It defines
// window.__QUENLARK_BRIDGE__ = { invoke(name, args), listen(event, handler) }, holds the
// call key in a closure, receives event batches, and turns a primary-button press on an
// `app-region: drag` element into a window move.

#include <string>
#include <string_view>

namespace quenlark::shell {

// Name of the script message handler the bridge posts to.
inline constexpr const char* bridge_handler_name = "quenlark";

std::string bridge_script(std::string_view call_key);

}  // namespace quenlark::shell
