#pragma once
// src/shell/gtk/startup_reports.js as compiled in (benchmark builds, and the bare WebKitGTK
// program of the start-up benchmark): the page's start-up moments, posted to the script
// message handler "quenlarkBench".

#include <string_view>

namespace quenlark::shell {

std::string_view startup_reports_script();

}  // namespace quenlark::shell
