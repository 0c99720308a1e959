#pragma once
// The standalone host's window: on the main thread, the top-level window
// titled with the plug-in's name at the editor's size, the editor opened in
// it and its event loop with a frame tick about every 15 ms. Returns when
// the window is closed or a stop is asked for; a stop asked for while the
// window and the editor open ends the loop at its next step.
#include "framework/standalone_runner.hpp"

namespace ostrel {

// Sets the context's exit status to 1 when no window or no editor window
// could be opened (the reason is on standard error).
void standalone_window_loop(fw::WindowLoopContext& context);

}  // namespace ostrel
