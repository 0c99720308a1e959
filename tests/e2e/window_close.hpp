#pragma once
// Asks a top-level window to close the way a window manager does: a
// WM_DELETE_WINDOW client message.
namespace ostrel::e2e {

bool close_window(unsigned long window);

}  // namespace ostrel::e2e
