#pragma once
// Logical pixels (96 per inch) to device pixels at a monitor's DPI, rounded to nearest, as
// a per-monitor DPI aware window sizes itself.

namespace quenlark::shell {

constexpr int kLogicalDpi = 96;

constexpr int scaled_to_dpi(int logical_pixels, unsigned dpi) {
    return static_cast<int>((static_cast<long long>(logical_pixels) * dpi + kLogicalDpi / 2) /
                            kLogicalDpi);
}

}  // namespace quenlark::shell
