#pragma once
// One panel's title row in the grid: its name, which is the handle for
// dragging the panel elsewhere, and at the right the size controls, which
// read left to right: height "−", "Nr", height "+", span "−", "↔N", span
// "+", "×". Drawn at the layout cursor of the panel's child region, across
// its width and kTitleBarHeight points high. The controls show the values in
// force this frame; their clicks become pending edits that the grid applies
// after its last panel (the last of each sort in a frame wins).
#include <cstdint>
#include <optional>

#include <imgui.h>
#include <imgui_internal.h>

#include "ostrel-core/panel_kind.hpp"

namespace ostrel {

struct Theme;

inline constexpr float kTitleBarHeight = 18.0f;

struct GridEdits {
    struct Size {
        PanelKind kind = PanelKind::Spectrum;
        std::uint8_t value = 1;
        friend bool operator==(Size, Size) = default;
    };
    std::optional<Size> height;  // row units
    std::optional<Size> span;    // columns
    std::optional<PanelKind> hide;
};

// What one title row shows and edits. `span` is the span in use (at most
// `cols`), `units` the height in row units in use.
struct TitleBarInput {
    PanelKind kind = PanelKind::Spectrum;
    const Theme& theme;
    ImRect panel;  // the panel's card, screen points
    std::uint8_t span = 1;
    std::uint8_t cols = 1;
    std::uint8_t units = 1;
};

// `dragged` becomes the kind when a drag starts on its title and none when
// that drag stops.
void panel_title_bar(const TitleBarInput& in, std::optional<PanelKind>& dragged, GridEdits& edits);

// The controls right-aligned in `row`, fully opaque while the pointer is
// over the panel on the topmost layer, else at 0.3 opacity. Returns the
// left edge of the controls.
float panel_size_controls(const TitleBarInput& in, ImRect row, GridEdits& edits);

}  // namespace ostrel
