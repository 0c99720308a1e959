#include "tests/e2e/grid_on_screen.hpp"

#include <cmath>
#include <limits>
#include <string_view>

#include <fmt/format.h>

#include "ostrel-ui/layout/grid_packer.hpp"
#include "ostrel-ui/layout/panel_title_bar.hpp"
#include "ostrel-ui/look/paint.hpp"

namespace ostrel::e2e {
namespace {

// Titles land on whole points: half a point of rounding each way, in pixels.
constexpr float kSlackPoints = 1.0f;

// A title as drawn: whole, or cut short with "…" where the size controls
// leave it too little room.
bool shows_title(const ScreenText& t, std::string_view title) {
    constexpr std::string_view kEllipsis = "…";
    if (t.text == title) return true;
    const std::string_view text = t.text;
    return text.ends_with(kEllipsis) &&
           title.starts_with(text.substr(0, text.size() - kEllipsis.size()));
}

// The title of `kind` nearest to `x`, `y` (pixels); titles are drawn in the
// body size of the proportional family.
const ScreenText* title_near(const ScreenTexts& texts, PanelKind kind, float x, float y) {
    const ScreenText* best = nullptr;
    float best_d = std::numeric_limits<float>::infinity();
    for (const ScreenText& t : texts.texts) {
        if (!shows_title(t, panel_kind_title(kind))) continue;
        if (t.family != "proportional" || t.size != kBodyTextSize) continue;
        const float d = std::hypot(t.rect.x0 - x, t.rect.y0 - y);
        if (d < best_d) best = &t, best_d = d;
    }
    return best;
}

PixelRect scaled(float x0, float y0, float x1, float y1, float s) {
    return {x0 * s, y0 * s, x1 * s, y1 * s};
}

}  // namespace

GridOnScreen grid_on_screen(const ScreenTexts& texts, const LayoutState& layout, float width) {
    GridOnScreen out;
    const GridPacking packing = grid_pack(layout, width);
    if (packing.placements.empty()) return out;
    const float s = texts.pixels_per_point;
    const GridPlacement& first = packing.placements.front();
    const ScreenText* anchor = title_near(texts, first.kind, 0, 0);
    if (!anchor) {
        out.mismatch = fmt::format("no title \"{}\"", panel_kind_title(first.kind));
        return out;
    }
    // The title row is centred in the bar kPanelInset inside the card.
    const float title_h = (anchor->rect.y1 - anchor->rect.y0) / s;
    const float ox = anchor->rect.x0 / s - kPanelInset - first.x0;
    const float oy = anchor->rect.y0 / s - kPanelInset - (kTitleBarHeight - title_h) / 2 - first.y0;
    for (const GridPlacement& p : packing.placements) {
        const float x0 = ox + p.x0, y0 = oy + p.y0, x1 = ox + p.x1, y1 = oy + p.y1;
        const float tx = (anchor->rect.x0 / s + p.x0 - first.x0) * s;
        const float ty = (anchor->rect.y0 / s + p.y0 - first.y0) * s;
        const ScreenText* title = title_near(texts, p.kind, tx, ty);
        if (!title || std::abs(title->rect.x0 - tx) > kSlackPoints * s ||
            std::abs(title->rect.y0 - ty) > kSlackPoints * s) {
            if (out.mismatch.empty()) {
                out.mismatch = fmt::format("\"{}\" is not at ({:.1f}, {:.1f})",
                                           panel_kind_title(p.kind), tx, ty);
            }
        }
        const float c0 = y0 + kPanelInset + kTitleRowHeight;
        out.cards.push_back({p.kind, scaled(x0, y0, x1, y1, s),
                             scaled(x0 + kPanelInset, c0, x1 - kPanelInset, c0 + p.content, s),
                             title ? title->rect : PixelRect{}});
    }
    return out;
}

}  // namespace ostrel::e2e
