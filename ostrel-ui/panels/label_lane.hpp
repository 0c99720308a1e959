#pragma once
// Labels along one axis or one row of a panel with too little room for all
// of them. A label is painted only where its rect stays clear of the label
// painted last through the same lane, with a few points between them side
// by side (and inside the lane's bounds, when it has any), so that a small
// panel shows fewer labels rather than labels over or against one another.
// Labels go through a lane in the order of their axis.
#include <optional>
#include <string_view>

#include <imgui.h>
#include <imgui_internal.h>

#include "ostrel-ui/look/paint.hpp"

namespace ostrel {

struct LabelLane {
    std::optional<ImRect> bounds;  // where labels must lie wholly, when set
    std::optional<ImRect> last;    // the label painted last
};

// paint_text when the text fits the lane; true when it was painted.
bool paint_lane_text(const Painter& p, LabelLane& lane, ImVec2 at, TextAnchor anchor,
                     std::string_view text, float size, Color c,
                     TextFamily family = TextFamily::Proportional);

}  // namespace ostrel
