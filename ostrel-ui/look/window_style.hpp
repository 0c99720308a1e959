#pragma once
// The toolkit's own window chrome in the theme's colours, for a window the
// editor opens over its panels: its fill, title bar, border, the scrollbars
// and resize grip inside it, its hover texts (tooltips) and the toolkit's
// texts in it (title, labels the toolkit draws, weak hint texts).
// The title bar of the window that has the focus is the theme's `border`,
// as is the frame around the window; the fill is a panel card's `bg1`.
#include "ostrel-ui/look/color.hpp"
#include "ostrel-ui/look/theme.hpp"

namespace ostrel {

struct WindowColors {
    Color background, popup_background, border;
    Color title, title_focused;
    Color text, text_weak, text_selected;
    Color scrollbar_track, scrollbar_grab, scrollbar_grab_hovered, scrollbar_grab_active;
    Color resize_grip, resize_grip_hovered, resize_grip_active;
    Color separator;
};

WindowColors window_colors(const Theme& theme);

// Puts the theme's window colours over the toolkit's style while it lives;
// a window takes them when it begins, and its items as they are drawn.
class WindowStyle {
  public:
    explicit WindowStyle(const Theme& theme);
    ~WindowStyle();
    WindowStyle(const WindowStyle&) = delete;
    WindowStyle& operator=(const WindowStyle&) = delete;
};

}  // namespace ostrel
