#pragma once
// tools/wizard_driver/page_state.js as compiled in (test builds only): the body of an async
// function that gives the page's state as JSON text.

#include <string_view>

namespace quenlark::shell {

std::string_view page_state_script();

}  // namespace quenlark::shell
