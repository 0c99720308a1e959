/*
 * Runs one pass of the GUI toolkit. It makes the context current, rebakes fonts if needed, feeds
 * the collected input into ImGuiIO, and runs the program's UI code between NewFrame and Render. It
 * then gathers draw data, textures, paint callbacks and commands into a PassOutput. Input can be
 * split across passes: events_one_pass_takes decides how many queued events this pass applies, and
 * the rest wait in ctx.deferred with their modifiers. repaint_delay starts at kNoRepaint and drops
 * to zero when fonts were rebaked, events came in, events were held back or fonts are still dirty.
 */
#include "window-bridge/gui_pass.hpp"

#include <algorithm>
#include <cfloat>
#include <utility>

#include "window-bridge/pass_events.hpp"

namespace ostrel {
namespace {

// GuiKey values double as indices into io.KeysDown.
int key_index(GuiKey k) { return static_cast<int>(k); }

// Only the keys the toolkit names are mapped. Digits and other letters still reach KeysDown but
// trigger no built-in shortcut.
void map_keys(ImGuiIO& io) {
    io.KeyMap[ImGuiKey_Tab] = key_index(GuiKey::Tab);
    io.KeyMap[ImGuiKey_LeftArrow] = key_index(GuiKey::ArrowLeft);
    io.KeyMap[ImGuiKey_RightArrow] = key_index(GuiKey::ArrowRight);
    io.KeyMap[ImGuiKey_UpArrow] = key_index(GuiKey::ArrowUp);
    io.KeyMap[ImGuiKey_DownArrow] = key_index(GuiKey::ArrowDown);
    io.KeyMap[ImGuiKey_PageUp] = key_index(GuiKey::PageUp);
    io.KeyMap[ImGuiKey_PageDown] = key_index(GuiKey::PageDown);
    io.KeyMap[ImGuiKey_Home] = key_index(GuiKey::Home);
    io.KeyMap[ImGuiKey_End] = key_index(GuiKey::End);
    io.KeyMap[ImGuiKey_Insert] = key_index(GuiKey::Insert);
    io.KeyMap[ImGuiKey_Delete] = key_index(GuiKey::Delete);
    io.KeyMap[ImGuiKey_Backspace] = key_index(GuiKey::Backspace);
    io.KeyMap[ImGuiKey_Space] = key_index(GuiKey::Space);
    io.KeyMap[ImGuiKey_Enter] = key_index(GuiKey::Enter);
    io.KeyMap[ImGuiKey_Escape] = key_index(GuiKey::Escape);
    io.KeyMap[ImGuiKey_A] = key_index(GuiKey::A);
    io.KeyMap[ImGuiKey_C] = key_index(GuiKey::C);
    io.KeyMap[ImGuiKey_V] = key_index(GuiKey::V);
    io.KeyMap[ImGuiKey_X] = key_index(GuiKey::X);
    io.KeyMap[ImGuiKey_Y] = key_index(GuiKey::Y);
    io.KeyMap[ImGuiKey_Z] = key_index(GuiKey::Z);
}

struct Applier {
    UiContext& ctx;
    ImGuiIO& io;

    void operator()(const EvPointerMoved& e) { io.MousePos = e.pos; }
    void operator()(const EvPointerButton& e) {
        io.MousePos = e.pos;
        // The enum order gives indices 0, 1 and 2 for primary, secondary and middle.
        io.MouseDown[static_cast<int>(e.button)] = e.pressed;
    }
    // -FLT_MAX on both axes is the toolkit's way of saying there is no pointer.
    void operator()(const EvPointerGone&) { io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX); }
    void operator()(const EvWheel& e) {
        // Point deltas become wheel steps: 80 points is 2 steps.
        const float scale = e.unit == WheelUnit::Line ? 1.0f : 1.0f / kPointsPerWheelStep;
        // Adds up every wheel event the pass applies.
        io.MouseWheel += e.delta.y * scale;
        io.MouseWheelH += e.delta.x * scale;
    }
    void operator()(const EvKey& e) { io.KeysDown[key_index(e.key)] = e.pressed; }
    void operator()(const EvText& e) { io.AddInputCharactersUTF8(e.text.c_str()); }
    // The toolkit's text fields take copy and cut from the key events.
    void operator()(const EvCopy&) {}
    void operator()(const EvCut&) {}
    // Paste text is kept in the context for the UI code, not fed to the toolkit's IO.
    void operator()(const EvPaste& e) { ctx.paste_buffer = e.text; }
    void operator()(const EvFocus& e) { io.AddFocusEvent(e.focused); }
    // Modifiers change only the context. The IO key flags are set after all events are applied, so
    // the last modifiers win.
    void operator()(const EvModifiers& e) { ctx.modifiers = e.modifiers; }
};

void apply_input(UiContext& ctx, ImGuiIO& io, GuiInput& input) {
    io.DisplaySize = input.screen_size;
    const float ppp = ui_pixels_per_point(ctx);
    io.DisplayFramebufferScale = ImVec2(ppp, ppp);
    // A negative last_time marks the first pass, which uses the predicted interval.
    const double dt = ctx.last_time < 0 ? input.predicted_dt : input.time - ctx.last_time;
    // Two passes with the same time still get 1e-6 s, so the toolkit never sees a zero step.
    io.DeltaTime = static_cast<float>(std::max(dt, 1e-6));
    ctx.last_time = input.time;

    // Events held back come first, with the modifiers they were held with.
    if (ctx.deferred.empty()) ctx.modifiers = input.modifiers;
    std::vector<GuiEvent> events = std::exchange(ctx.deferred, {});
    events.insert(events.end(), std::make_move_iterator(input.events.begin()),
                  std::make_move_iterator(input.events.end()));
    const auto taken =
        static_cast<std::ptrdiff_t>(events_one_pass_takes(events, io.MousePos, ctx.modifiers));
    Applier apply{ctx, io};
    std::for_each(events.begin(), events.begin() + taken,
                  [&](const GuiEvent& e) { std::visit(apply, e); });
    // Whatever this pass does not take waits, in order, ahead of the next pass's events.
    ctx.deferred.assign(std::make_move_iterator(events.begin() + taken),
                        std::make_move_iterator(events.end()));
    io.KeyCtrl = ctx.modifiers.ctrl;
    io.KeyShift = ctx.modifiers.shift;
    io.KeyAlt = ctx.modifiers.alt;
    // Super is always reported as released.
    io.KeySuper = false;
    // events also holds the held-back ones, so those alone are enough to cause an immediate
    // repaint.
    if (!events.empty()) ctx.repaint_delay = 0.0;
}

}  // namespace

PassOutput ui_run_pass(UiContext& ctx, GuiInput input, const std::function<void(UiContext&)>& run) {
    ui_make_current(&ctx);
    ImGuiIO& io = ImGui::GetIO();
    // The key map is set again on every pass.
    map_keys(io);
    ctx.native_pixels_per_point = input.viewport.native_pixels_per_point;
    ctx.repaint_delay = kNoRepaint;
    if (fonts_prepare(ctx.fonts, *io.Fonts, ctx.textures, ui_pixels_per_point(ctx))) {
        ctx.repaint_delay = 0.0;
    }
    io.FontDefault = fonts_get(ctx.fonts, ctx.fonts.body);
    apply_input(ctx, io, input);
    // Events held back need one more pass.
    if (!ctx.deferred.empty()) ctx.repaint_delay = 0.0;

    PassOutput out;
    out.pixels_per_point = ui_pixels_per_point(ctx);
    ImGui::NewFrame();
    run(ctx);
    ImGui::Render();

    out.frame.draw_data = ImGui::GetDrawData();
    // Collected after Render, so the atlas texture from fonts_prepare and any textures registered
    // during run go out in this frame.
    out.frame.textures = textures_take(ctx.textures);
    out.frame.paint_callbacks = std::exchange(ctx.paint_callbacks, {});
    if (ctx.fonts.texture_id != 0) {
        out.frame.white_texel = WhiteTexel{ctx.fonts.texture_id, io.Fonts->TexUvWhitePixel};
    }
    // Sizes first asked for in this pass are baked before the next one.
    if (ctx.fonts.dirty) ctx.repaint_delay = 0.0;
    // Must come before fonts_pass_done, which updates the count this reads.
    out.stand_in_fonts = fonts_stand_in(ctx.fonts);
    fonts_pass_done(ctx.fonts);
    out.repaint_delay = ctx.repaint_delay;
    out.output_commands = std::exchange(ctx.output_commands, {});
    out.viewport_commands = std::exchange(ctx.viewport_commands, {});
    out.cursor = ImGui::GetMouseCursor();
    out.wants_pointer = io.WantCaptureMouse;
    // An active text field counts as wanting the keyboard even when capture is off.
    out.wants_keyboard = io.WantCaptureKeyboard || io.WantTextInput;
    return out;
}

}  // namespace ostrel
