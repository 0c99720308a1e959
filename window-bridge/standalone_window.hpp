#pragma once
// The standalone host's window: on the main thread, the top-level window
// titled with the plug-in's name at the editor's size (at --dpi-scale, else
// at the desktop's scale factor, desktop_scale.hpp), smaller where the
// display's usable area is (window_placement.hpp), the editor opened in it
// and its event loop with a frame tick about every 15 ms. Returns when the
// window is closed or a stop is asked for; a stop asked for while the window
// and the editor open ends the loop at its next step. When the X display is
// lost it ends the process after the context's `before_forced_exit`
// (display_loss.hpp).
#include "framework/standalone_runner.hpp"

namespace ostrel {

// Sets the context's exit status to 1 when no window or no editor window
// could be opened (the reason is on standard error).
void standalone_window_loop(fw::WindowLoopContext& context);

// Sets what the GL driver reads from the environment at its start, unless
// the user has set it: call before any thread starts. The shader disk cache
// stays off, because its writer thread runs at the lowest priority and, on a
// busy machine, held the process's end for up to 2.5 s after its last
// statement; the program's few shaders compile in milliseconds without it.
void set_window_environment();

}  // namespace ostrel
