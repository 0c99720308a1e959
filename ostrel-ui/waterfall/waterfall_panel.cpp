// The Waterfall panel's CPU side: the header row of view controls, orbit by
// dragging and zoom by the wheel over the plot, freeze and clear, the
// hand-off of the frame's rows to the GPU surface and the frequency label of
// the highlighted band.
#include <algorithm>

#include <imgui.h>
#include <imgui_internal.h>

#include "ostrel-core/waterfall_settings.hpp"
#include "ostrel-ui/analysis/modules_state.hpp"
#include "ostrel-ui/look/theme.hpp"
#include "ostrel-ui/look/widgets.hpp"
#include "ostrel-ui/panels/panel_context.hpp"
#include "ostrel-ui/panels/panel_frame.hpp"
#include "ostrel-ui/panels/panels.hpp"
#include "ostrel-ui/waterfall/waterfall_band_label.hpp"
#include "ostrel-ui/waterfall/waterfall_gpu.hpp"
#include "window-bridge/gui_events.hpp"
#include "window-bridge/ui_context.hpp"

namespace ostrel {
namespace {

constexpr float kSliderWidth = 56.0f;
// Dragging 500 points sweeps rotate's whole range.
constexpr float kOrbitPerPoint = 0.004f;
constexpr float kZoomPerPoint = 0.004f;
constexpr float kZoomMin = 1.3f;
constexpr float kZoomMax = 4.5f;
constexpr float kLabelTextSize = 10.0f;
// The plot keeps at least this height before the controls take the rest.
constexpr float kPlotMinHeight = kFrameMinHeight;

// A small label and its slider, kept on one line of the wrapping row. The
// slider clamps what is typed into it too (Ctrl+click); a stored value
// outside its range is shown as it is until the user moves it.
void labelled_slider(FlowRow& row, const char* label, const char* id, float& value, float lo,
                     float hi, Color c) {
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    if (!flow_row_next(row, text_size(label, kSmallTextSize).x + spacing + kSliderWidth)) return;
    ImGui::AlignTextToFramePadding();
    small_label(label, c);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(kSliderWidth);
    ImGui::SliderFloat(id, &value, lo, hi, "%.2f", ImGuiSliderFlags_AlwaysClamp);
}

void toggle(FlowRow& row, const char* label, bool& flag) {
    if (!flow_row_next(row, button_width(label))) return;
    if (selectable_button(label, flag)) flag = !flag;
}

// Empties the history and asks the GPU to zero its copy; the write position
// stays, so new rows continue where the old ones stopped.
void clear_history(ModulesState& s) {
    for (WaterfallLine& line : s.waterfall_ring) line.fill(kNoLevel);
    s.waterfall_filled = 0;
    s.pending_rows.clear();
    s.waterfall_clear = true;
}

// The controls on as many lines as leave the plot kPlotMinHeight; those
// that would need more are left out.
void header_row(ModulesState& s, WaterfallSettings& w, const Theme& theme) {
    const float bottom =
        ImGui::GetCursorScreenPos().y + ImGui::GetContentRegionAvail().y - kPlotMinHeight;
    FlowRow row = flow_row_begin_above(bottom);
    const Color c = theme.plot_label;
    labelled_slider(row, "rotate", "##rotate", w.rotate, -1.0f, 1.0f, c);
    labelled_slider(row, "angle", "##angle", w.angle, 0.0f, 1.0f, c);
    labelled_slider(row, "proj", "##proj", w.projector, 0.0f, 1.0f, c);
    toggle(row, "Wall", w.wall);
    toggle(row, "Line", w.line_only);
    toggle(row, "Linear", w.linear);
    toggle(row, "Freeze", w.frozen);
    if (flow_row_next(row, button_width("Clear")) && plain_button("Clear")) clear_history(s);
}

// Dragging orbits; dragging down raises the camera. A press that does not
// move leaves the stored values as they are. The pass that brings the press
// also brings the pointer's way onto the plot before it, which is no drag.
void orbit(const PanelFrame& frame, WaterfallSettings& w) {
    if (!frame.held || ImGui::IsMouseClicked(ImGuiMouseButton_Left)) return;
    if (frame.drag_delta.x == 0 && frame.drag_delta.y == 0) return;
    w.rotate = std::clamp(w.rotate + kOrbitPerPoint * frame.drag_delta.x, -1.0f, 1.0f);
    w.angle = std::clamp(w.angle + kOrbitPerPoint * frame.drag_delta.y, 0.0f, 1.0f);
}

// Scrolling up over the plot brings the camera nearer. The plot claims the
// wheel while hovered; the toolkit hands it over from the next frame on and
// until then scrolls the area around the panel with it, so the plot takes
// the wheel only when it was hovered in the previous frame too: one wheel
// step never both scrolls and zooms.
void zoom(const PanelFrame& frame, WaterfallSettings& w) {
    if (!frame.hovered) return;
    ImGui::SetItemUsingMouseWheel();
    ImGui::SetMouseCursor(kGrabCursor);
    if (ImGui::GetCurrentContext()->HoveredIdPreviousFrame != ImGui::GetItemID()) return;
    const float s = ImGui::GetIO().MouseWheel * kPointsPerWheelStep;
    if (s != 0) w.zoom = std::clamp(w.zoom - kZoomPerPoint * s, kZoomMin, kZoomMax);
}

void band_label(const PanelFrame& frame, const WaterfallFrame& surface, double sample_rate,
                bool linear, const Theme& theme) {
    const auto at = waterfall_band_anchor(surface.mvp, surface.band, frame.rect);
    if (!at) return;
    const float hz = waterfall_band_hz(surface.band, sample_rate, linear);
    paint_text(frame.painter, *at, TextAnchor::CenterBottom, waterfall_band_text(hz),
               kLabelTextSize, theme.plot_text);
}

}  // namespace

void draw_waterfall(ModulesState& s, const PanelContext& context, WaterfallSettings& w) {
    // Taken by the next update: freezing and the axis change from the next
    // frame on.
    s.waterfall_frozen = w.frozen;
    s.waterfall_linear = w.linear;
    header_row(s, w, context.theme);

    const PanelFrame frame = panel_frame(context.theme, FrameSense::ClickAndDrag);
    orbit(frame, w);
    zoom(frame, w);
    if (!waterfall_has_surface(s)) return;

    WaterfallFrame surface = waterfall_frame(s, w, frame.rect.GetSize(), context.theme);
    paint_callback(frame.painter, waterfall_callback_new(frame.rect, std::move(surface.callback)));
    if (w.wall) band_label(frame, surface, s.sample_rate, w.linear, context.theme);
}

}  // namespace ostrel
