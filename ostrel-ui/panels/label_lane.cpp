#include "ostrel-ui/panels/label_lane.hpp"

#include <algorithm>

namespace ostrel {
namespace {

// Rects that share less than this count as clear of each other: text
// rects carry the font's line spacing above and below the glyphs.
constexpr float kSliver = 0.5f;
// Side by side, labels need this much space between them, or two numbers
// read as one.
constexpr float kGapX = 3.0f;

bool overlapping(const ImRect& a, const ImRect& b) {
    return std::min(a.Max.x, b.Max.x) - std::max(a.Min.x, b.Min.x) > -kGapX &&
           std::min(a.Max.y, b.Max.y) - std::max(a.Min.y, b.Min.y) > kSliver;
}

// A text rect reaches past its first and last glyphs' ink by their side
// bearings: that much of it may stand beyond the bounds.
constexpr float kBearingX = 2.0f;

bool inside(const ImRect& r, const ImRect& bounds) {
    return r.Min.x >= bounds.Min.x - kBearingX && r.Max.x <= bounds.Max.x + kBearingX &&
           r.Min.y >= bounds.Min.y - kSliver && r.Max.y <= bounds.Max.y + kSliver;
}

}  // namespace

bool paint_lane_text(const Painter& p, LabelLane& lane, ImVec2 at, TextAnchor anchor,
                     std::string_view text, float size, Color c, TextFamily family) {
    const ImRect rect = text_rect(at, anchor, text, size, family);
    if (lane.bounds && !inside(rect, *lane.bounds)) return false;
    if (lane.last && overlapping(rect, *lane.last)) return false;
    paint_text(p, at, anchor, text, size, c, family);
    lane.last = rect;
    return true;
}

}  // namespace ostrel
