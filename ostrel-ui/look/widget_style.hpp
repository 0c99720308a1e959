#pragma once
// The toolkit's own widget fills in the theme's colours: buttons, frames
// (combo boxes, text fields), headers (hovered and chosen menu entries) and
// slider grabs, which sit under the slider's value; and the popups the combo
// boxes open and the hover texts, which lie over the panels in `bg2` inside
// a `border` frame.
// Each is an opaque shade of the theme's `border` lifted a little towards
// its `accent`, so that a button text in `text_dim` reads at 4.5:1 or more
// on it in every state, and the toolkit's own text still more.
#include "ostrel-ui/look/color.hpp"
#include "ostrel-ui/look/theme.hpp"

namespace ostrel {

struct WidgetColors {
    Color button, button_hovered, button_active;
    Color frame, frame_hovered, frame_active;
    Color header, header_hovered, header_active;
    Color slider_grab, slider_grab_active;
    Color popup, popup_border;
};

WidgetColors widget_colors(const Theme& theme);

// Puts the theme's widget colours over the toolkit's style while it lives.
class WidgetStyle {
  public:
    explicit WidgetStyle(const Theme& theme);
    ~WidgetStyle();
    WidgetStyle(const WidgetStyle&) = delete;
    WidgetStyle& operator=(const WidgetStyle&) = delete;
};

}  // namespace ostrel
