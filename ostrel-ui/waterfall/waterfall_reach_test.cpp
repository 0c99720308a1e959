// The part of the plot the waterfall's surface can cover, under the cameras
// the settings allow.
#include "ostrel-ui/waterfall/waterfall_reach.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

struct View {
    const char* name;
    float rotate, angle, zoom;
};

TEST(WaterfallReach, HoldsEveryPointOfTheSurfaceAndLittleElse) {
    const View views[] = {
        {"default", 0.0f, 0.5f, 2.4f},         {"turned left", -1.0f, 0.5f, 2.4f},
        {"turned right", 1.0f, 0.2f, 2.4f},    {"from above", 0.3f, 1.0f, 1.3f},
        {"level and near", -0.4f, 0.0f, 1.3f}, {"far", 0.7f, 0.8f, 4.5f},
    };
    const ImRect plot({20, 170}, {720, 450});
    for (const View& v : views) {
        SCOPED_TRACE(v.name);
        WaterfallSettings s;
        s.rotate = v.rotate;
        s.angle = v.angle;
        s.zoom = v.zoom;
        const WaterfallCamera c =
            waterfall_camera(waterfall_settings_in_use(s), plot.GetWidth(), plot.GetHeight());
        const ImRect reach = waterfall_reach(c.mvp, kWaterfallHeightScale, plot);
        // Bands and rows on a grid, at the lowest level and at the wall's top.
        for (int i = 0; i <= 16; ++i) {
            for (int k = 0; k <= 16; ++k) {
                for (const float y : {0.0f, kWaterfallHeightScale + 0.015f}) {
                    const float x = -0.85f + 1.7f * float(i) / 16,
                                z = -0.85f + 1.7f * float(k) / 16;
                    const auto at = waterfall_on_plot(c.mvp, {x, y, z}, plot);
                    ASSERT_TRUE(at);
                    if (!plot.Contains(*at)) continue;
                    EXPECT_TRUE(reach.Contains(*at)) << x << ' ' << y << ' ' << z;
                }
            }
        }
        EXPECT_TRUE(plot.Contains(reach));
    }
    // The default view leaves much of the plot out, which need not be
    // repainted with the surface.
    const WaterfallCamera c =
        waterfall_camera(waterfall_settings_in_use({}), plot.GetWidth(), plot.GetHeight());
    const ImRect reach = waterfall_reach(c.mvp, kWaterfallHeightScale, plot);
    EXPECT_LT(reach.GetArea(), 0.8f * plot.GetArea());
}

}  // namespace
}  // namespace ostrel
