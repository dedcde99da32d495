#pragma once
// The installer's identity and the one window's configuration, compiled in.

#include <string_view>

namespace quenlark::shell {

inline constexpr std::string_view product_name = "quenlark-installer";
inline constexpr std::string_view product_version = "0.1.0";
inline constexpr std::string_view app_identifier = "com.quenlark.installer";

inline constexpr std::string_view window_label = "main";
inline constexpr std::string_view window_title = "Quenlark Installer";
inline constexpr int window_width = 1100;
inline constexpr int window_height = 800;

// The private origin: a scheme only this process answers, inside its own web view.
inline constexpr std::string_view private_scheme = "quenlark";
inline constexpr std::string_view private_host = "app";
inline constexpr std::string_view private_origin = "quenlark://app";

}  // namespace quenlark::shell
