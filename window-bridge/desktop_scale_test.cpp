/*
 * Checks the order in which desktop_scale tries its sources and how it passes over bad values. A
 * table of GDK_SCALE and resource-string pairs is compared by factor, source text and number of
 * warnings. A second test checks what a warning says.
 */
#include "window-bridge/desktop_scale.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

using ::testing::HasSubstr;

// Null means the variable is unset. Used as resources, it is turned into an empty string at the
// call.
constexpr const char* kUnset = nullptr;

// Names must match exactly, so "Xft.dpix" and "*dpi" are ignored. Rejected values: "0" and -192
// fall below 0.25, 96000 / 96 = 1000 is above 8, and "inf" with "1e400" fails both sources, giving
// two warnings.
TEST(DesktopScale, GdkScaleThenXftDpiThenOne) {
    struct Case {
        const char* gdk_scale;
        const char* resources;
        float factor;
        const char* source;
        // How many sources were passed over.
        int warnings;
    } cases[] = {
        {kUnset, "Xft.dpi:\t144\n", 1.5f, "Xft.dpi 144", 0},
        {kUnset, "Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n", 2.0f, "Xft.dpi 192", 0},
        {kUnset, "Xft.dpi:  120.0  ", 1.25f, "Xft.dpi 120.0", 0},
        {kUnset, "", 1.0f, "neither GDK_SCALE nor Xft.dpi", 0},
        {kUnset, "Xft.dpix:\t192\nXcursor.size:\t48\n*dpi:\t192\n", 1.0f,
         "neither GDK_SCALE nor Xft.dpi", 0},
        {"2", "Xft.dpi:\t144\n", 2.0f, "GDK_SCALE 2", 0},
        {"", "Xft.dpi:\t144\n", 1.5f, "Xft.dpi 144", 0},
        {"two", "Xft.dpi:\t144\n", 1.5f, "Xft.dpi 144", 1},
        {"2x", kUnset, 1.0f, "neither GDK_SCALE nor Xft.dpi", 1},
        {"0", kUnset, 1.0f, "neither GDK_SCALE nor Xft.dpi", 1},
        {kUnset, "Xft.dpi:\tlarge\n", 1.0f, "neither GDK_SCALE nor Xft.dpi", 1},
        {kUnset, "Xft.dpi:\t0\n", 1.0f, "neither GDK_SCALE nor Xft.dpi", 1},
        {kUnset, "Xft.dpi:\t-192\n", 1.0f, "neither GDK_SCALE nor Xft.dpi", 1},
        {kUnset, "Xft.dpi:\t96000\n", 1.0f, "neither GDK_SCALE nor Xft.dpi", 1},
        {kUnset, "Xft.dpi:\tnan\n", 1.0f, "neither GDK_SCALE nor Xft.dpi", 1},
        {"inf", "Xft.dpi:\t1e400\n", 1.0f, "neither GDK_SCALE nor Xft.dpi", 2},
    };
    for (const Case& c : cases) {
        // The label shows both inputs, so a failing row can be told apart from the others.
        const std::string label = std::string(c.gdk_scale ? c.gdk_scale : "(unset)") + " / " +
                                  (c.resources ? c.resources : "");
        const DesktopScale s = desktop_scale(c.gdk_scale, c.resources ? c.resources : "");
        EXPECT_FLOAT_EQ(s.factor, c.factor) << label;
        EXPECT_EQ(s.source, c.source) << label;
        EXPECT_EQ(s.warnings.size(), std::size_t(c.warnings)) << label;
    }
}

TEST(DesktopScale, AWarningNamesTheSourceAndTheValue) {
    // 9600 / 96 = 100 lies above 8, so both sources are passed over, GDK_SCALE first.
    const DesktopScale s = desktop_scale("twice", "Xft.dpi:\t9600\n");
    ASSERT_EQ(s.warnings.size(), 2u);
    EXPECT_THAT(s.warnings[0], HasSubstr("GDK_SCALE \"twice\""));
    // fmt writes the bounds 0.25f and 8.0f as "0.25" and "8".
    EXPECT_THAT(s.warnings[1], HasSubstr("Xft.dpi \"9600\" gives no scale factor from 0.25 to 8"));
}

}  // namespace
}  // namespace ostrel
