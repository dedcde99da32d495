#pragma once
// Where the web view keeps its profile: per user, not beside the executable (often a download
// folder, or one the user cannot write).

#include <filesystem>

namespace quenlark::shell {

// %LOCALAPPDATA%\<app identifier>\WebView2; empty when the folder is unknown.
std::filesystem::path profile_folder();

}  // namespace quenlark::shell
