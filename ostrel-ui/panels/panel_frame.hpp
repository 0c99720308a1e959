#pragma once
// The frame every plotting panel starts from: a plot rect that fills what is
// left of the current region (at least 40 points high), allocated from its
// layout, with a painter clipped to it and a rounded background.
#include <cstdint>
#include <optional>

#include <imgui.h>
#include <imgui_internal.h>

#include "ostrel-ui/look/color.hpp"
#include "ostrel-ui/look/paint.hpp"

namespace ostrel {

struct Theme;

inline constexpr float kFrameMinHeight = 40.0f;
inline constexpr float kFrameRadius = 3.0f;

enum class FrameSense : std::uint8_t {
    Hover,
    ClickAndDrag,
};

struct PanelFrame {
    ImRect rect;      // the plot rect: min, max, W and H of the panel's drawing
    Painter painter;  // clipped to the rect within the region's clip
    bool hovered = false;
    // ClickAndDrag only: the pointer went down on the rect and is still held,
    // and how far it moved since the previous frame (points).
    bool held = false;
    ImVec2 drag_delta{0, 0};
};

// `background` none is the theme's plot_bg.
PanelFrame panel_frame(const Theme& theme, FrameSense sense = FrameSense::Hover,
                       float radius = kFrameRadius, std::optional<Color> background = std::nullopt);

}  // namespace ostrel
