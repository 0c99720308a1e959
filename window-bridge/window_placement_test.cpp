// A window never larger than the display's usable area, nor reaching past
// it; the size asked for where it fits.
#include <gtest/gtest.h>

#include "window-bridge/window_placement.hpp"

namespace ostrel {
namespace {

// A 1920 x 1200 screen with a 48-pixel panel at the top.
constexpr ScreenRect kArea{0, 48, 1920, 1152};

TEST(WindowPlacement, ANewWindowIsCentredInTheUsableArea) {
    const struct {
        int width, height;
        ScreenRect placed;
    } cases[] = {
        {1100, 740, {410, 254, 1100, 740}},
        // Xft.dpi 192: 1100 x 740 points at scale 2.
        {2200, 1480, {0, 48, 1920, 1152}},
        {2200, 700, {0, 274, 1920, 700}},
        {1920, 1152, kArea},
        {0, 0, {959, 623, 1, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(place_new_window(c.width, c.height, kArea), c.placed)
            << c.width << " x " << c.height;
    }
    // An area that does not start at the screen's origin (a second monitor).
    EXPECT_EQ(place_new_window(3000, 500, {1920, 0, 1280, 1024}),
              (ScreenRect{1920, 262, 1280, 500}));
}

TEST(WindowPlacement, AResizedWindowMovesOnlyAsFarAsItMustToStayInside) {
    const struct {
        ScreenRect at;
        int width, height;
        ScreenRect placed;
    } cases[] = {
        {{100, 100, 800, 600}, 1000, 700, {100, 100, 1000, 700}},
        {{1000, 600, 800, 600}, 1500, 950, {420, 250, 1500, 950}},
        {{100, 100, 800, 600}, 3000, 1900, kArea},
        // Partly off the area's top-left: pulled in.
        {{-50, 10, 800, 600}, 800, 600, {0, 48, 800, 600}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(place_resized_window(c.at, c.width, c.height, kArea), c.placed)
            << c.width << " x " << c.height;
    }
}

}  // namespace
}  // namespace ostrel
