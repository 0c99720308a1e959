#pragma once
// The framework's editor for programs drawn with the GUI toolkit: it opens an
// editor window in the host's window, carries out the editor's size requests
// through the host and runs the program's open and per-frame callbacks.
#include <functional>
#include <memory>

#include "framework/editor.hpp"
#include "framework/editor_window_state.hpp"
#include "window-bridge/editor_window.hpp"

namespace ostrel {

using GuiOpenCallback = std::function<void(UiContext&, WindowQueue&)>;
// The host context is the editor's way to change parameters.
using GuiFrameCallback = std::function<void(UiContext&, WindowQueue&, fw::GuiContext&)>;

// Opens its window inside the SDL window whose id the parent carries. Its
// own size requests are all refused (it cannot resize itself); `size` is the
// shared window state's size.
std::unique_ptr<fw::Editor> create_gui_editor(std::shared_ptr<fw::EditorWindowState> state,
                                              WindowGraphicsOptions graphics, GuiOpenCallback open,
                                              GuiFrameCallback frame);

}  // namespace ostrel
