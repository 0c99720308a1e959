// The 3-D waterfall live, end to end: stereo pink noise at -20 dBFS RMS from
// a JACK client into the real `ostrel --backend jack` under Xvfb, with a
// layout that shows the Waterfall alone across the window. The plot is found
// from the panel's place in the grid and its header texts; the surface is
// probed in screenshots, and the view the user sets up in defaults.json.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ostrel-core/instance_state.hpp"
#include "ostrel-ui/look/theme.hpp"
#include "tests/e2e/grid_on_screen.hpp"
#include "tests/e2e/live_editor_suite.hpp"

namespace ostrel::e2e {
namespace {

constexpr int kWindowWidth = 1200, kWindowHeight = 1000;
// Shorter than the grid, which then scrolls.
constexpr int kShortWindowHeight = 640;
// The bottom bar and the central area's margin above it.
constexpr float kBelowCentralArea = 48;
// The central area's content is inset by 16 points left and right.
constexpr float kCentralInsets = 32;
// The header row's widgets, all on one line at this width.
constexpr const char* kHeaderTexts[] = {"rotate", "angle",  "proj",   "Wall",
                                        "Line",   "Linear", "Freeze", "Clear"};
// A pixel of the surface is this far from the plot's background at least
// (its most fogged colour is still 45 % of the way to the ramp).
constexpr int kInkDistance = 12;
// Dithered output and antialiased edges around a colour of the ramp.
constexpr int kRampSlack = 8;
// The fill colour's steps along the depth of the surface.
constexpr int kRampSteps = 200;
// The surface takes a row every second frame and shows the last 48: it has
// all new rows once eleven dumps have come, 100 frames at least.
constexpr int kAllRowsDumps = 11;
// Dumps between two screenshots that must tell a running surface from a
// still one: at least 20 frames, ten new rows.
constexpr int kApartDumps = 3;

Pixel pixel_of(Color c) { return {c.r, c.g, c.b}; }

struct Linear {
    double r = 0, g = 0, b = 0;
};

double to_linear(int c) {
    const double x = c / 255.0;
    return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
}

int to_srgb(double l) {
    const double x = l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
    return int(std::lround(std::clamp(x, 0.0, 1.0) * 255));
}

Linear linear_of(Color c) { return {to_linear(c.r), to_linear(c.g), to_linear(c.b)}; }

Linear mix(Linear a, Linear b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// The surface's colour at each depth t (0 the newest row, 1 the oldest): the
// accent turning into the dim text colour over the first tenth, then faded
// toward the plot's background by up to 55 %, mixed in linear light and
// shown in sRGB.
std::vector<Pixel> ramp_palette(const Theme& theme) {
    const Linear accent = linear_of(theme.accent), dim = linear_of(theme.text_dim),
                 fog = linear_of(theme.plot_bg);
    std::vector<Pixel> palette;
    for (int i = 0; i <= kRampSteps; ++i) {
        const double t = double(i) / kRampSteps;
        const Linear ramp = t < 0.1 ? mix(accent, dim, t / 0.1) : dim;
        const Linear c = mix(ramp, fog, t * 0.55);
        palette.push_back({to_srgb(c.r), to_srgb(c.g), to_srgb(c.b)});
    }
    return palette;
}

// The depth (0 … 1) whose colour is nearest to `p`, or none when no colour
// of the ramp is within the slack.
std::optional<double> depth_of(const std::vector<Pixel>& palette, Pixel p) {
    int best = kRampSlack + 1;
    std::optional<double> depth;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const int d = pixel_distance(palette[i], p);
        if (d < best) best = d, depth = double(i) / kRampSteps;
    }
    return depth;
}

// What the plot rect holds besides its background.
struct SurfaceInk {
    int pixels = 0;           // not the background
    int ramp_pixels = 0;      // of those, in a colour of the ramp
    int rows = 0;             // screen rows with ink
    double top_depth = 0;     // the mean depth of the ramp pixels in the top and
    double bottom_depth = 0;  // the bottom quarter of the inked rows
};

SurfaceInk surface_ink(const Screenshot& s, const PixelRect& plot, const Theme& theme) {
    const std::vector<Pixel> palette = ramp_palette(theme);
    const Pixel bg = pixel_of(theme.plot_bg);
    SurfaceInk ink;
    struct Row {
        double depth_sum = 0;
        int count = 0;
    };
    std::vector<Row> rows;
    for (int y = int(plot.y0); y < int(plot.y1); ++y) {
        Row row;
        int pixels = 0;
        for (int x = int(plot.x0); x < int(plot.x1); ++x) {
            const Pixel p = s.at(x, y);
            if (pixel_distance(p, bg) <= kInkDistance) continue;
            ++pixels;
            if (const auto d = depth_of(palette, p)) row.depth_sum += *d, ++row.count;
        }
        ink.pixels += pixels;
        ink.ramp_pixels += row.count;
        if (pixels > 0) rows.push_back(row);
    }
    ink.rows = int(rows.size());
    const std::size_t quarter = rows.size() / 4;
    auto mean_depth = [&](auto first, auto last) {
        double sum = 0;
        int n = 0;
        for (auto r = first; r != last; ++r) sum += r->depth_sum, n += r->count;
        return n ? sum / n : 0.0;
    };
    ink.top_depth = mean_depth(rows.begin(), rows.begin() + quarter);
    ink.bottom_depth = mean_depth(rows.end() - quarter, rows.end());
    return ink;
}

int pixels_changed(const Screenshot& a, const Screenshot& b, const PixelRect& r) {
    int n = 0;
    for (int y = int(r.y0); y < int(r.y1); ++y)
        for (int x = int(r.x0); x < int(r.x1); ++x) n += pixel_distance(a.at(x, y), b.at(x, y)) > 0;
    return n;
}

float area(const PixelRect& r) { return (r.x1 - r.x0) * (r.y1 - r.y0); }

bool click_on(const ScreenText* t) {
    return t && pointer_click(int(t->rect.cx()), int(t->rect.cy()));
}

enum class Wheel { Up = 4, Down = 5 };  // X's pointer buttons

// Wheel steps at the pointer's place, 150 ms apart; steps that meet in one
// frame add up.
bool wheel(Wheel direction, int steps) {
    return run_tool({"xdotool", "click", "--repeat", std::to_string(steps), "--delay", "150",
                     std::to_string(int(direction))})
               .status == 0;
}

// The Waterfall alone, four columns wide and five row units high.
LayoutState waterfall_layout() {
    LayoutState layout;
    layout.columns = 4;
    for (PanelKind k : kAllPanelKinds) layout.enabled[k] = k == PanelKind::Waterfall;
    layout.spans[PanelKind::Waterfall] = 4;
    layout.heights[PanelKind::Waterfall] = 5;
    return layout;
}

std::optional<InstanceState> saved_state(const LiveEditor& editor) {
    return instance_state_from_json(editor.defaults_text());
}

class WaterfallE2E : public LiveEditorSuite {
  protected:
    // The program with the Waterfall alone and pink noise, and the panel's
    // plot rect: below the header row, across the panel's content, as far
    // as the window shows it.
    void start(int window_height = kWindowHeight) {
        InstanceState state;
        state.layout = waterfall_layout();
        LiveEditorOptions options;
        options.width = kWindowWidth;
        options.height = window_height;
        options.defaults_json = instance_state_to_pretty_json(state);
        options.tone_arguments = {"--noise", "pink"};
        ASSERT_NO_FATAL_FAILURE(LiveEditorSuite::start(options));

        GridOnScreen grid;
        const auto texts = editor_->texts_when([&](const ScreenTexts& t) {
            grid =
                grid_on_screen(t, state.layout, kWindowWidth / t.pixels_per_point - kCentralInsets);
            return grid.mismatch.empty() && grid.cards.size() == 1 && t.find("Clear");
        });
        ASSERT_TRUE(texts) << "the Waterfall is not where the packer puts it: " << grid.mismatch;
        texts_ = *texts;
        const PixelRect content = grid.cards.front().content;
        float header_bottom = content.y0;
        for (const char* label : kHeaderTexts) {
            const ScreenText* t = texts_.find_in(label, grid.cards.front().card);
            ASSERT_TRUE(t) << "no \"" << label << "\" in the Waterfall's header";
            header_bottom = std::max(header_bottom, t->rect.y1);
        }
        // Past the buttons' padding and the spacing under the row; a few
        // pixels in from the plot's rounded edges.
        const float margin = 4 * texts_.pixels_per_point;
        plot_ = {content.x0 + margin, header_bottom + 3 * margin, content.x1 - margin,
                 std::min(content.y1, window_height - kBelowCentralArea * texts_.pixels_per_point) -
                     margin};
        ASSERT_GT(plot_.y1 - plot_.y0, 300) << "the plot is too small to probe";
    }

    SurfaceInk ink_of(const Screenshot& s) const { return surface_ink(s, plot_, theme_); }

    // A header button where the newest dump has it: the row moves in the
    // first half second, while its small labels are measured in the body
    // size.
    bool click(const char* button) {
        const auto now = editor_->texts_when([&](const ScreenTexts& t) { return t.find(button); });
        return now && click_on(now->find(button));
    }

    // A screenshot once the surface has all its rows: it then covers more
    // than an eighth of the plot (about a fifth here, less when the noise's
    // ridges happen to be low).
    std::optional<Screenshot> shot_with_surface(const std::string& name) {
        if (!editor_->dumps_pass(kAllRowsDumps)) return std::nullopt;
        std::optional<Screenshot> shot;
        const auto covered = wait_until("the surface to cover an eighth of the plot", 30s, [&] {
            shot = editor_->shot(name);
            return shot && ink_of(*shot).pixels > area(plot_) / 8;
        });
        EXPECT_TRUE(covered) << "it covers " << (shot ? ink_of(*shot).pixels : -1) << " of "
                             << area(plot_) << " pixels";
        return covered ? shot : std::nullopt;
    }

    // How many plot pixels differ between screenshots `kApartDumps` dumps
    // apart; -1 when one failed.
    int pixels_changed_apart(const std::string& name) {
        const auto a = editor_->shot(name + "-a");
        if (!editor_->dumps_pass(kApartDumps)) return -1;
        const auto b = editor_->shot(name + "-b");
        return a && b ? pixels_changed(*a, *b, plot_) : -1;
    }

    // Freeze, and the first pair of screenshots two dumps apart that agree
    // in the plot: the rows already on their way have landed.
    std::optional<Screenshot> frozen_shot(const std::string& name) {
        if (!click("Freeze")) return std::nullopt;
        std::optional<Screenshot> before = editor_->shot(name), after;
        const bool still = wait_until("two screenshots of the frozen plot that agree", 60s, [&] {
            if (!editor_->dumps_pass()) return false;
            after = editor_->shot(name);
            if (before && after && pixels_changed(*before, *after, plot_) == 0) return true;
            before = after;
            return false;
        });
        return still ? after : std::nullopt;
    }

    const Theme theme_ = theme_by_name("aurora");
    ScreenTexts texts_;
    PixelRect plot_;
};

TEST_F(WaterfallE2E, AllRowsOfPinkNoiseDrawTheSurfaceInTheRampsColoursRecedingInDepth) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(editor().dumps_pass(kAllRowsDumps));
    const auto shot = editor().shot("surface-pink");
    ASSERT_TRUE(shot);
    const SurfaceInk ink = ink_of(*shot);
    EXPECT_GT(ink.pixels, area(plot_) / 8) << "little of the surface is drawn";
    EXPECT_GT(ink.ramp_pixels, ink.pixels * 9 / 10) << "the surface is not in the ramp's colours";
    // 47 strips one behind the other, not one line of them.
    EXPECT_GT(ink.rows, (plot_.y1 - plot_.y0) / 3) << "the surface covers few screen rows";
    // The newest rows are farthest from the default camera, at the top, in
    // the accent; the oldest nearest, at the bottom, faded into the fog.
    EXPECT_LT(ink.top_depth, 0.35);
    EXPECT_GT(ink.bottom_depth, 0.65);
}

TEST_F(WaterfallE2E, DragOrbitsTheViewAndTheNewAnglesAreSaved) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(shot_with_surface("drag-live"));
    // Frozen, so that only the view can change the picture.
    const auto before = frozen_shot("drag-before");
    ASSERT_TRUE(before) << "the frozen surface still moves";
    // 150 points right and 50 down: rotate 0 → 0.6, angle 0.5 → 0.7.
    const float ppp = texts_.pixels_per_point;
    const int x = int(plot_.cx() - 100 * ppp), y = int(plot_.cy());
    // The steps begin once frames have seen the press, whose movement does
    // not count, and the release waits for frames that saw the last step.
    ASSERT_TRUE(pointer_drag({x, y}, {x + int(150 * ppp), y + int(50 * ppp)}, 15, 80,
                             [&] { return bool(editor().dumps_pass()); }));
    ASSERT_TRUE(pointer_move(int(plot_.x0) + 2, int(plot_.y1) - 2));
    std::optional<Screenshot> after;
    EXPECT_TRUE(wait_until("the view to change", 30s, [&] {
        after = editor().shot("drag-after");
        return after && pixels_changed(*before, *after, plot_) > area(plot_) / 20;
    }));
    EXPECT_TRUE(wait_until("the new angles in defaults.json", 30s, [&] {
        const auto s = saved_state(editor());
        return s && std::abs(s->waterfall.rotate - 0.6f) < 0.02f &&
               std::abs(s->waterfall.angle - 0.7f) < 0.02f && s->waterfall.zoom == 2.4f;
    })) << editor().defaults_text();
    ASSERT_TRUE(after);
    EXPECT_GT(ink_of(*after).pixels, area(plot_) / 10) << "the surface left the plot";
}

// In a window shorter than the grid: the wheel over the plot zooms and
// leaves the grid where it is, over the header it scrolls the grid.
TEST_F(WaterfallE2E, WheelOverThePlotZoomsAndDoesNotScrollTheGrid) {
    ASSERT_NO_FATAL_FAILURE(start(kShortWindowHeight));
    ASSERT_TRUE(shot_with_surface("zoom-live"));
    const auto before = frozen_shot("zoom-before");
    ASSERT_TRUE(before) << "the frozen surface still moves";
    const SurfaceInk far = ink_of(*before);
    // The header row's place; none once it is scrolled out of view.
    auto header_y = [&]() -> std::optional<float> {
        const auto now = editor().texts();
        const ScreenText* proj = now ? now->find("proj") : nullptr;
        if (!proj) return std::nullopt;
        return proj->rect.y0;
    };
    const auto header_before = header_y();
    ASSERT_TRUE(header_before);
    // The plot takes the wheel once the pointer rested on it for a frame.
    ASSERT_TRUE(pointer_move(int(plot_.cx()), int(plot_.cy())));
    ASSERT_TRUE(editor().dumps_pass());
    // Three steps of 40 points: zoom 2.4 → 1.92, nearer.
    ASSERT_TRUE(wheel(Wheel::Up, 3));
    EXPECT_TRUE(wait_until("zoom 1.92 in defaults.json", 30s, [&] {
        const auto s = saved_state(editor());
        return s && std::abs(s->waterfall.zoom - 1.92f) < 0.01f;
    })) << editor().defaults_text();
    const auto after = editor().shot("zoom-after");
    ASSERT_TRUE(after);
    EXPECT_GT(pixels_changed(*before, *after, plot_), area(plot_) / 20)
        << "the view did not change";
    EXPECT_GT(ink_of(*after).pixels, far.pixels * 11 / 10) << "the nearer surface is not larger";
    EXPECT_EQ(header_y(), header_before) << "the grid scrolled with the zoom";

    // The same wheel over the header row scrolls the grid: it can scroll.
    const auto now = editor().texts();
    const ScreenText* proj = now ? now->find("proj") : nullptr;
    ASSERT_TRUE(proj);
    ASSERT_TRUE(pointer_move(int(proj->rect.cx()), int(proj->rect.cy())));
    ASSERT_TRUE(editor().dumps_pass());
    ASSERT_TRUE(wheel(Wheel::Down, 1));
    EXPECT_TRUE(wait_until("the grid to scroll", 30s, [&] {
        const auto y = header_y();
        return !y || *y < *header_before - 10;
    }));
    editor().shot("zoom-scrolled");
}

TEST_F(WaterfallE2E, FreezeHoldsThePictureUnderLiveInputAndUnfreezingLetsItRunAgain) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(shot_with_surface("freeze-live"));
    EXPECT_GT(pixels_changed_apart("freeze-running"), area(plot_) / 50)
        << "the surface stands still";
    ASSERT_TRUE(frozen_shot("freeze-settling")) << "the frozen surface still moves";
    EXPECT_EQ(pixels_changed_apart("freeze-frozen"), 0);
    EXPECT_TRUE(wait_until("\"frozen\" in defaults.json", 30s, [&] {
        const auto s = saved_state(editor());
        return s && s->waterfall.frozen;
    })) << editor().defaults_text();

    ASSERT_TRUE(click("Freeze"));
    ASSERT_TRUE(editor().dumps_pass());
    EXPECT_GT(pixels_changed_apart("freeze-unfrozen"), area(plot_) / 50)
        << "the surface did not run again";
}

// The program draws far faster than a screenshot is taken, and a live
// surface has its rows again within a few of them: Clear is looked at frozen,
// where no new rows come.
TEST_F(WaterfallE2E, ClearEmptiesTheSurfaceAndNewRowsFillItAgain) {
    ASSERT_NO_FATAL_FAILURE(start());
    const auto live = shot_with_surface("clear-live");
    ASSERT_TRUE(live);
    const int full_ink = ink_of(*live).pixels;
    ASSERT_TRUE(frozen_shot("clear-frozen")) << "the frozen surface still moves";
    ASSERT_TRUE(click("Clear"));
    std::optional<Screenshot> cleared;
    EXPECT_TRUE(wait_until("the plot to be cleared", 30s,
                           [&] {
                               cleared = editor().shot("clear-after");
                               return cleared && ink_of(*cleared).pixels < area(plot_) / 500;
                           }))
        << "the plot kept " << (cleared ? ink_of(*cleared).pixels : -1) << " of " << full_ink
        << " surface pixels";
    ASSERT_TRUE(editor().dumps_pass(kApartDumps));
    const auto still = editor().shot("clear-frozen-later");
    ASSERT_TRUE(still);
    EXPECT_LT(ink_of(*still).pixels, area(plot_) / 500) << "rows came while frozen";

    ASSERT_TRUE(click("Freeze"));
    ASSERT_TRUE(editor().dumps_pass(kAllRowsDumps));
    std::optional<Screenshot> refilled;
    EXPECT_TRUE(wait_until("the surface to fill again", 30s,
                           [&] {
                               refilled = editor().shot("clear-refilled");
                               return refilled && ink_of(*refilled).pixels > full_ink * 8 / 10;
                           }))
        << "it covers " << (refilled ? ink_of(*refilled).pixels : -1) << " of the " << full_ink
        << " pixels it had";
}

}  // namespace
}  // namespace ostrel::e2e
