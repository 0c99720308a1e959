/*
 * Checks each named theme's widget fills from widget_colors. Each fill must be opaque, keep the
 * dim text colour at a contrast of at least 4.5 and differ from the bg0 background by at least
 * 1.15. Plot labels must reach a contrast of 3.0 against bg0, bg1 and plot_bg.
 */
#include "ostrel-ui/look/widget_style.hpp"

#include <gtest/gtest.h>

#include "ostrel-ui/testing/contrast.hpp"

namespace ostrel {
namespace {

constexpr const char* kThemeNames[] = {"aurora", "graphite", "midnight", "solar",
                                       "slate",  "ember",    "mono"};

TEST(WidgetStyle, ButtonTextsAndPlotLabelsAreReadableInEveryTheme) {
    for (const char* name : kThemeNames) {
        const Theme t = theme_by_name(name);
        const WidgetColors w = widget_colors(t);
        const std::pair<const char*, Color> fills[] = {
            {"button", w.button},
            {"button hovered", w.button_hovered},
            {"button active", w.button_active},
            {"frame", w.frame},
            {"frame hovered", w.frame_hovered},
            {"frame active", w.frame_active},
            {"header", w.header},
            {"header hovered", w.header_hovered},
            {"header active", w.header_active},
            {"slider grab", w.slider_grab},
            {"slider grab active", w.slider_grab_active},
        };
        for (const auto& [what, fill] : fills) {
            // A fill with alpha below 255 ends the whole test here instead of going on to the
            // contrast checks, since ASSERT returns from the test function.
            ASSERT_EQ(fill.a, 255) << name << " " << what;
            EXPECT_GE(wcag_contrast(t.text_dim, fill), 4.5) << name << " " << what;
            // The button stands out from the background it is drawn on.
            EXPECT_GE(wcag_contrast(fill, t.bg0), 1.15) << name << " " << what;
        }
        for (const Color ground : {t.bg0, t.bg1, t.plot_bg}) {
            EXPECT_GE(wcag_contrast(t.plot_label, ground), 3.0) << name;
        }
    }
}

}  // namespace
}  // namespace ostrel
