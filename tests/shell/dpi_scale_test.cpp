/*
 * Checks that scaled_to_dpi multiplies by dpi / 96 and rounds to the nearest pixel: at 106 dpi a
 * width of 1100 gives 1214.58, so 1215, and a height of 800 gives 883.33, so 883.
 */
#include "shell/dpi_scale.h"

#include <gtest/gtest.h>

#include "shell/identity.h"

namespace quenlark::shell {
namespace {

TEST(DpiScale, TheWindowKeepsItsLogicalSizeAtEveryScale) {
    struct Case {
        unsigned dpi;
        int width;
        int height;
    };
    // 100 %, 125 %, 150 %, 175 %, 200 %, and 110 % where a pixel is rounded.
    const Case cases[] = {{96, 1100, 800},   {120, 1375, 1000}, {144, 1650, 1200},
                          {168, 1925, 1400}, {192, 2200, 1600}, {106, 1215, 883}};
    for (const Case& c : cases) {
        EXPECT_EQ(scaled_to_dpi(kWindowWidth, c.dpi), c.width) << c.dpi;
        EXPECT_EQ(scaled_to_dpi(kWindowHeight, c.dpi), c.height) << c.dpi;
    }
}

}  // namespace
}  // namespace quenlark::shell
