#pragma once
// How many of the queued GUI events one pass can take. The toolkit samples
// the pointer, each button, each key and the modifiers once per pass, so a
// pass shows one change of each: a press and its release in one pass would
// be lost, and so would a press whose pointer moved on before the pass ran.
// A pass takes the events up to the first one that would undo or move away
// from a change it already holds; that event and every later one wait for
// the next pass, in order.
#include <cstddef>
#include <span>

#include <imgui.h>

#include "window-bridge/gui_events.hpp"

namespace ostrel {

// `pointer` and `modifiers`: what the toolkit holds before the first event.
std::size_t events_one_pass_takes(std::span<const GuiEvent> events, ImVec2 pointer,
                                  Modifiers modifiers);

}  // namespace ostrel
