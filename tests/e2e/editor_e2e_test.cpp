// The live analyzer on screen, end to end: a -20 dBFS 1 kHz stereo sine from
// a JACK client into the real `ostrel --backend jack` under Xvfb, its window
// at 1600 x 1500. What is on screen is found through the texts the program
// dumps (OSTREL_TEXT_DUMP) and checked in screenshots; clicks and drags go
// through xdotool at the places the dump gives.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "ostrel-core/instance_state.hpp"
#include "ostrel-ui/look/theme.hpp"
#include "tests/e2e/glyph_ink.hpp"
#include "tests/e2e/grid_on_screen.hpp"
#include "tests/e2e/live_editor_suite.hpp"

namespace ostrel::e2e {
namespace {

// The central area's content is inset by 16 points left and right.
constexpr float kCentralInsets = 32;
// Dithered output and antialiased edges: a pixel is a theme colour within
// this much per channel.
constexpr int kColourSlack = 6;

Pixel pixel_of(Color c) { return {c.r, c.g, c.b}; }
Rgba rgba_of(Color c) { return {c.r, c.g, c.b, c.a}; }

bool near_colour(Pixel p, Color c, int slack = kColourSlack) {
    return pixel_distance(p, pixel_of(c)) <= slack;
}

int pixels_where(const Screenshot& s, const PixelRect& r, const std::function<bool(Pixel)>& f) {
    int n = 0;
    for (int y = int(r.y0); y < int(r.y1); ++y)
        for (int x = int(r.x0); x < int(r.x1); ++x) n += f(s.at(x, y));
    return n;
}

int pixels_changed(const Screenshot& a, const Screenshot& b, const PixelRect& r) {
    int n = 0;
    for (int y = int(r.y0); y < int(r.y1); ++y)
        for (int x = int(r.x0); x < int(r.x1); ++x)
            n += pixel_distance(a.at(x, y), b.at(x, y)) > 24;
    return n;
}

bool click_on(const ScreenText* t) {
    return t && pointer_click(int(t->rect.cx()), int(t->rect.cy()));
}

const CardOnScreen* card_of(const GridOnScreen& grid, PanelKind kind) {
    for (const CardOnScreen& c : grid.cards)
        if (c.kind == kind) return &c;
    return nullptr;
}

std::optional<InstanceState> saved_state(const LiveEditor& editor) {
    return instance_state_from_json(editor.defaults_text());
}

class EditorE2E : public LiveEditorSuite {
  protected:
    // The dump once the grid of `layout` is laid out for the window's width.
    std::pair<ScreenTexts, GridOnScreen> laid_out_grid(const LayoutState& layout = {}) {
        GridOnScreen grid;
        const auto texts = editor_->texts_when([&](const ScreenTexts& t) {
            grid = grid_on_screen(t, layout, 1600 / t.pixels_per_point - kCentralInsets);
            return grid.mismatch.empty();
        });
        EXPECT_TRUE(texts) << "the grid is not where the packer puts it: " << grid.mismatch;
        return {texts.value_or(ScreenTexts{}), grid};
    }
};

TEST_F(EditorE2E, EveryDefaultPanelIsWhereThePackerPutsItAndMovesWithTheAudioAlone) {
    ASSERT_NO_FATAL_FAILURE(start());
    const Theme theme = theme_by_name("aurora");
    const auto [texts, grid] = laid_out_grid();
    ASSERT_EQ(grid.cards.size(), 15u);
    const auto shot = editor().shot("grid-live");
    ASSERT_TRUE(shot);
    for (const CardOnScreen& c : grid.cards) {
        SCOPED_TRACE(std::string(panel_kind_title(c.kind)));
        // The card's fill just inside both side edges, the background in the
        // gap to its right.
        EXPECT_TRUE(near_colour(shot->at(int(c.card.x1) - 3, int(c.card.cy())), theme.bg1));
        EXPECT_TRUE(near_colour(shot->at(int(c.card.x0) + 3, int(c.card.cy())), theme.bg1));
        EXPECT_TRUE(near_colour(shot->at(int(c.card.x1) + 5, int(c.card.cy())), theme.bg0));
        // The panel drew its content.
        const int ink =
            pixels_where(*shot, c.content, [&](Pixel p) { return !near_colour(p, theme.bg1, 24); });
        EXPECT_GT(ink, 100) << "nothing drawn in the panel";
    }

    // No input reaches the window from here on: only the audio changes.
    const PanelKind moving[] = {PanelKind::Spectrum, PanelKind::Scope};
    for (PanelKind kind : moving) ASSERT_TRUE(card_of(grid, kind));
    const auto before = editor().shot("grid-before-louder");
    ASSERT_TRUE(before);
    ASSERT_TRUE(editor().louder_tone());
    std::string still;
    EXPECT_TRUE(wait_until(
        "the Spectrum and the Scope to move", 30s,
        [&] {
            const auto after = editor().shot("grid-after-louder");
            still.clear();
            for (PanelKind kind : moving)
                if (!after || pixels_changed(*before, *after, card_of(grid, kind)->content) <= 200)
                    still.append(" ").append(panel_kind_title(kind));
            return still.empty();
        }))
        << "still:" << still;
}

TEST_F(EditorE2E, LoudnessReadsTheToneAndOverTargetShowsAfterResetAndALouderTone) {
    ASSERT_NO_FATAL_FAILURE(start());
    const Theme theme = theme_by_name("aurora");
    const auto [first, grid] = laid_out_grid();
    const CardOnScreen* loudness = card_of(grid, PanelKind::Loudness);
    ASSERT_TRUE(loudness);
    // The reading under the "I" caption of the Loudness panel.
    auto integrated = [&](const ScreenTexts& t) -> const ScreenText* {
        const ScreenText* caption = t.find_in("I", loudness->card);
        if (!caption) return nullptr;
        for (const ScreenText& r : t.texts) {
            if (r.family == "monospace" && loudness->card.contains(r.rect.cx(), r.rect.cy()) &&
                std::abs(r.rect.x0 - caption->rect.x0) < 2 && r.rect.y0 > caption->rect.y0)
                return &r;
        }
        return nullptr;
    };
    auto reads = [&](const char* value) {
        return [&, value](const ScreenTexts& t) {
            const ScreenText* r = integrated(t);
            return r && r->text == value;
        };
    };
    const auto quiet = editor().texts_when(reads("-20.0"));
    ASSERT_TRUE(quiet) << "the integrated loudness does not read -20.0";
    EXPECT_TRUE(quiet->find("Spotify")) << "the target is Spotify's";
    EXPECT_FALSE(quiet->find("OVER TARGET"));
    const auto shot = editor().shot("loudness-minus-20");
    ASSERT_TRUE(shot);
    const ScreenText* reading = integrated(*quiet);
    EXPECT_GT(pixels_in_colour(*shot, reading->rect, pixel_of(theme.plot_text)), 20)
        << "the reading is in the dump but not on screen";

    // Reset once the tone is louder, so that the new measurement is all -9.
    ASSERT_TRUE(editor().louder_tone());
    ASSERT_TRUE(click_on(quiet->find("Reset")));
    const auto loud = editor().texts_when(
        [&](const ScreenTexts& t) { return t.find("OVER TARGET") && reads("-9.0")(t); });
    ASSERT_TRUE(loud) << "no OVER TARGET badge after the reset at -9 dBFS";
    const ScreenText* badge = loud->find("OVER TARGET");
    EXPECT_EQ(badge->color, rgba_of(theme.danger));
    const auto danger_pixels =
        pixels_in_colour_once_shown([&] { return editor().shot("loudness-over-target"); },
                                    badge->rect, pixel_of(theme.danger), 30);
    ASSERT_TRUE(danger_pixels) << "no screenshot";
    EXPECT_GT(*danger_pixels, 30) << "the badge's text is not drawn in the danger colour";
}

TEST_F(EditorE2E, ZoomStepRescalesAndIsSaved) {
    ASSERT_NO_FATAL_FAILURE(start());
    const auto [texts, grid] = laid_out_grid();
    const float title_h = grid.cards.front().title.y1 - grid.cards.front().title.y0;
    ASSERT_TRUE(click_on(texts.find("A+")));
    // The grid is laid out again for the window's width in larger points.
    GridOnScreen zoomed_grid;
    const auto zoomed = editor().texts_when([&](const ScreenTexts& t) {
        if (std::abs(t.pixels_per_point - 1.1f) > 1e-3f) return false;
        zoomed_grid = grid_on_screen(t, LayoutState{}, 1600 / 1.1f - kCentralInsets);
        return zoomed_grid.mismatch.empty();
    });
    ASSERT_TRUE(zoomed) << "no grid at 1.1 pixels per point: " << zoomed_grid.mismatch;
    EXPECT_TRUE(zoomed->find("110%"));
    const PixelRect& title = zoomed_grid.cards.front().title;
    EXPECT_NEAR((title.y1 - title.y0) / title_h, 1.1, 0.08) << "the text did not grow";
    EXPECT_TRUE(wait_until("\"ui_zoom\": 1.1 in defaults.json", 30s, [&] {
        return editor().defaults_text().find("\"ui_zoom\": 1.1") != std::string::npos;
    })) << editor().defaults_text();
    editor().shot("zoom-110");
}

TEST_F(EditorE2E, ThemeComboRepaintsTheBackground) {
    ASSERT_NO_FATAL_FAILURE(start());
    const Theme aurora = theme_by_name("aurora"), ember = theme_by_name("ember");
    ASSERT_GT(pixel_distance(pixel_of(aurora.bg0), pixel_of(ember.bg0)), kColourSlack);
    const auto [texts, grid] = laid_out_grid();
    const auto shot = editor().shot("theme-aurora");
    ASSERT_TRUE(shot);
    // The corner of the central area, outside its insets.
    EXPECT_TRUE(near_colour(shot->at(4, 4), aurora.bg0));
    ASSERT_TRUE(click_on(texts.find("aurora")));
    const auto menu = editor().texts_with_settled("ember");
    ASSERT_TRUE(menu) << "the theme menu did not open";
    ASSERT_TRUE(click_on(menu->find("ember")));
    EXPECT_TRUE(wait_until("the background to take ember's colour", 30s, [&] {
        const auto s = editor().shot("theme-ember");
        return s && near_colour(s->at(4, 4), ember.bg0);
    }));
}

TEST_F(EditorE2E, SizeButtonSResizesTheWindow) {
    ASSERT_NO_FATAL_FAILURE(start());
    const auto [texts, grid] = laid_out_grid();
    ASSERT_TRUE(click_on(texts.find("S")));
    EXPECT_TRUE(wait_until("the window at 760 x 560", 30s, [&] {
        const auto g = editor().geometry();
        return g && g->width == 760 && g->height == 560;
    }));
    editor().shot("size-s");
}

TEST_F(EditorE2E, HideButtonHidesThePanelAndTheLayoutKeepsIt) {
    ASSERT_NO_FATAL_FAILURE(start());
    const auto [texts, grid] = laid_out_grid();
    const CardOnScreen* track = card_of(grid, PanelKind::TrackInfo);
    ASSERT_TRUE(track);
    // The "×" of Track Info's own title row.
    const ScreenText* hide = nullptr;
    for (const ScreenText* t : texts.all("×"))
        if (track->card.contains(t->rect.cx(), t->rect.cy()) &&
            std::abs(t->rect.cy() - track->title.cy()) < 8)
            hide = t;
    ASSERT_TRUE(click_on(hide));
    // The other panels keep their places: Track Info came last.
    LayoutState hidden;
    hidden.enabled[PanelKind::TrackInfo] = false;
    GridOnScreen rest;
    EXPECT_TRUE(editor().texts_when([&](const ScreenTexts& t) {
        rest = grid_on_screen(t, hidden, 1600 / t.pixels_per_point - kCentralInsets);
        return !t.find_in("Track Info", track->card) && rest.mismatch.empty();
    })) << "Track Info is still drawn, or the others moved: "
        << rest.mismatch;
    EXPECT_EQ(rest.cards.size(), 14u);
    EXPECT_TRUE(wait_until("Track Info hidden in defaults.json", 30s, [&] {
        const auto s = saved_state(editor());
        return s && s->layout.enabled.contains(PanelKind::TrackInfo) &&
               !s->layout.enabled.at(PanelKind::TrackInfo);
    })) << editor().defaults_text();
    editor().shot("hidden-track-info");
}

TEST_F(EditorE2E, DraggingATitleInStepsReordersOnceAndTheOrderIsSaved) {
    ASSERT_NO_FATAL_FAILURE(start());
    const auto [texts, grid] = laid_out_grid();
    const CardOnScreen* meter = card_of(grid, PanelKind::Meter);
    const CardOnScreen* bits = card_of(grid, PanelKind::BitMonitor);
    ASSERT_TRUE(meter && bits);
    // From the Meter's title onto the Bit Monitor beside it: they swap, and
    // the pointer then rests on the Bit Monitor's new place, which must not
    // swap them back. Frames see the press before the steps and the last
    // step before the release.
    const int y = int(meter->title.cy());
    ASSERT_TRUE(pointer_drag({int(meter->title.cx()), y},
                             {int(bits->card.x0 + bits->card.x1) / 2 - 40, y}, 16, 40,
                             [&] { return bool(editor().dumps_pass()); }));
    LayoutState moved;
    auto& order = moved.order;
    std::iter_swap(std::find(order.begin(), order.end(), PanelKind::Meter),
                   std::find(order.begin(), order.end(), PanelKind::BitMonitor));
    laid_out_grid(moved);
    EXPECT_TRUE(wait_until("the new order in defaults.json", 30s, [&] {
        const auto s = saved_state(editor());
        return s && s->layout.order == order;
    })) << editor().defaults_text();
    editor().shot("dragged-meter");
}

TEST_F(EditorE2E, SigtermShortlyAfterAChangeStillSavesIt) {
    ASSERT_NO_FATAL_FAILURE(start());
    laid_out_grid();
    // Zoom steps: once one is saved, the next one waits for the save
    // interval (2 s), which a SIGTERM within it cuts short. A step that came
    // too late on a busy machine, where a dump comes only every second or
    // so, is saved by the interval; then try again, up to the largest zoom.
    int percent = 100;
    auto zoom_in = [&] {
        const auto now = editor().texts();
        const std::string next = std::to_string(percent + 10) + "%";
        const bool shown = now && click_on(now->find("A+")) &&
                           editor().texts_when([&](const ScreenTexts& t) { return t.find(next); });
        percent += 10;
        return shown;
    };
    auto saved = [&] {
        const auto s = saved_state(editor());
        return s && std::abs(s->ui_zoom * 100 - percent) < 0.5f;
    };
    ASSERT_TRUE(zoom_in());
    while (percent < 200) {
        ASSERT_TRUE(
            wait_until("the step to " + std::to_string(percent) + "% in defaults.json", 30s, saved))
            << editor().defaults_text();
        const auto saved_at = std::chrono::steady_clock::now();
        ASSERT_TRUE(zoom_in());
        if (std::chrono::steady_clock::now() - saved_at > 1800ms) continue;
        editor().program().signal(SIGTERM);
        const auto status = editor().program().wait_exit(30s);
        ASSERT_TRUE(status) << "still running 30 s after SIGTERM";
        EXPECT_EQ(*status, 0);
        EXPECT_TRUE(saved()) << "the step to " << percent << "% is lost:\n"
                             << editor().defaults_text();
        return;
    }
    FAIL() << "no zoom step up to 200% came within 1.8 s of the save before it";
}

TEST_F(EditorE2E, MalformedDefaultsStartWithTheDefaultsAndAreKeptAside) {
    const std::string broken = "{\"v\": 2, \"theme\": \"ember\", \"layout\": {\"columns\": ";
    LiveEditorOptions options;
    options.defaults_json = broken;
    ASSERT_NO_FATAL_FAILURE(start(options));
    const auto [texts, grid] = laid_out_grid();
    EXPECT_TRUE(texts.find("aurora")) << "the theme is not the default one";
    std::string kept;
    EXPECT_TRUE(wait_until("the broken file kept aside", 30s,
                           [&] {
                               std::ifstream in(editor().config_dir() / "defaults.json.unreadable",
                                                std::ios::binary);
                               kept.assign(std::istreambuf_iterator<char>(in), {});
                               return kept == broken;
                           }))
        << "kept aside: " << kept;
    EXPECT_TRUE(wait_until("the defaults saved", 30s, [&] {
        const auto s = saved_state(editor());
        return s && *s == InstanceState{};
    })) << editor().defaults_text();
}

TEST_F(EditorE2E, PencilArrowAndMinusDrawAsGlyphs) {
    ASSERT_NO_FATAL_FAILURE(start());
    const auto [texts, grid] = laid_out_grid();
    const CardOnScreen* spectrum = card_of(grid, PanelKind::Spectrum);
    ASSERT_TRUE(spectrum);
    auto span_of = [&](const ScreenTexts& t) -> const ScreenText* {
        const ScreenText* span = nullptr;
        for (const ScreenText& s : t.texts)
            if (s.text.starts_with("↔") && spectrum->card.contains(s.rect.cx(), s.rect.cy()))
                span = &s;
        return span;
    };
    // The pointer on the panel shows its size controls at full strength,
    // and the frame that drew them so is on screen once one more dump came.
    ASSERT_TRUE(pointer_move(int(spectrum->content.cx()), int(spectrum->content.cy())));
    ASSERT_TRUE(editor().texts_when([&](const ScreenTexts& t) {
        const ScreenText* span = span_of(t);
        return span && span->color.a == 255;
    })) << "the size controls are not drawn at full strength";
    ASSERT_TRUE(editor().dumps_pass(1));
    const auto shot = editor().shot("glyphs");
    ASSERT_TRUE(shot);
    const ScreenText* pencil = texts.find("✎");
    const ScreenText* zoom_out = texts.find("A−");
    const ScreenText* span = span_of(texts);
    ASSERT_TRUE(pencil && zoom_out && span);

    const Ink pen = ink_in(*shot, pencil->rect);
    EXPECT_FALSE(looks_like_box(pen));
    EXPECT_GT(falling_diagonal_share(pen), 0.6) << "✎ is no pencil pointing down to the right";

    const Ink arrow = ink_run(ink_in(*shot, span->rect), 0);
    EXPECT_FALSE(looks_like_box(arrow));
    EXPECT_GE(arrow.width, 2 * arrow.height) << "↔ is not a wide arrow";

    const Ink a_minus = ink_in(*shot, zoom_out->rect);
    ASSERT_EQ(ink_runs(a_minus), 2) << "A and − as two glyphs";
    const Ink minus = ink_run(a_minus, 1);
    EXPECT_FALSE(looks_like_box(minus));
    EXPECT_LE(minus.height, 3) << "− is not a bar";
    EXPECT_GE(minus.width, 4);
}

}  // namespace
}  // namespace ostrel::e2e
