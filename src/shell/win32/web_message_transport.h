#pragma once
// web_message_transport.js as compiled in.

#include <string_view>

namespace quenlark::shell {

std::string_view web_message_transport_source();

}  // namespace quenlark::shell
