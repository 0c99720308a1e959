#pragma once
// One GUI pass: feeds the collected input to the toolkit, runs the program's
// frame code and gathers what the pass produced.
#include <functional>
#include <vector>

#include "window-bridge/gui_events.hpp"
#include "window-bridge/renderer.hpp"
#include "window-bridge/ui_context.hpp"

namespace ostrel {

struct PassOutput {
    FrameOutput frame;
    float pixels_per_point = 1.0f;  // what the pass was laid out for
    // Laid out with a stand-in for a font size not yet baked: the next pass,
    // at once, shows it as it stays (fonts_stand_in).
    bool stand_in_fonts = false;
    double repaint_delay = kNoRepaint;
    std::vector<OutputCommand> output_commands;
    std::vector<ViewportCommand> viewport_commands;
    ImGuiMouseCursor cursor = ImGuiMouseCursor_Arrow;
    bool wants_pointer = false;
    bool wants_keyboard = false;
};

PassOutput ui_run_pass(UiContext& ctx, GuiInput input, const std::function<void(UiContext&)>& run);

}  // namespace ostrel
