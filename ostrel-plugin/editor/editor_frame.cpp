/*
 * Draws each editor frame as two fixed Dear ImGui panels: a bottom bar sized by its computed
 * layout, then a central area over the rest, which editor_update fills. Before drawing, each frame
 * runs the resize self-test and checks whether the host's audio has stopped. The bar's layout is
 * worked out from item widths before anything is drawn, so its height is known when the central
 * area is sized. The open hook installs the fonts and starts the update check. It also asks for
 * the default size when the stored window size is too small.
 */
#include "ostrel-plugin/editor/editor_frame.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "ostrel-plugin/devices/audio_device_settings.hpp"
#include "ostrel-plugin/editor/audio_off_notice.hpp"
#include "ostrel-plugin/editor/editor_update.hpp"
#include "ostrel-plugin/file-road/file_controls.hpp"
#include "ostrel-plugin/update/update_check.hpp"
#include "ostrel-plugin/update/version_label.hpp"
#include "ostrel-ui/look/fonts.hpp"
#include "ostrel-ui/look/paint.hpp"
#include "ostrel-ui/look/widget_style.hpp"
#include "ostrel-ui/look/widgets.hpp"

namespace ostrel {
namespace {

// The code places the panels itself on each frame, so the toolkit must not move, decorate, save,
// scroll or refocus them.
constexpr ImGuiWindowFlags kPanelFlags =
    ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
    ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing |
    ImGuiWindowFlags_NoScrollWithMouse;

// Central-area content insets in points: left, right, top, bottom.
constexpr float kInsetLeft = 16, kInsetRight = 16, kInsetTop = 12, kInsetBottom = 8;
const ImVec2 kBarPadding{8, 4};

// The room taken by the analysis row: the label, the two buttons and the trailing separator, with
// one item spacing between each.
float analysis_settings_width() {
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    return text_size("Analyze", kBodyTextSize).x + spacing + button_width("Post (main)") + spacing +
           button_width("Pre (sidechain)") + spacing + kVerticalSeparatorWidth;
}

}  // namespace

BottomBarLayout bottom_bar_layout(const EditorUiState& state, float width) {
    const float left = kBarPadding.x, right = width - kBarPadding.x;
    const FileRowWidths file = file_controls_widths(state);
    const float devices = audio_device_settings_width(state);
    // This is the least width one line needs. Only the file label may shrink, down to
    // kBarLabelLeastRoom; every other part counts at full width.
    const float least = analysis_settings_width() + file.controls +
                        std::min(file.file_label, kBarLabelLeastRoom) + file.message + devices;
    // On one line the device settings sit at the right edge, so the file section ends where they
    // begin. On two lines the file section may run to the right padding.
    if (left + least <= right) return {1, file, right - devices};
    return {2, file, right};
}

float bottom_bar_height(const BottomBarLayout& layout) {
    const auto lines = static_cast<float>(layout.lines);
    // Example: two lines, with a frame height of 20 and an item spacing of 4, give 2*20 + 1*4 +
    // 2*4 = 52 points.
    return lines * ImGui::GetFrameHeight() + (lines - 1) * ImGui::GetStyle().ItemSpacing.y +
           2 * kBarPadding.y;
}

void editor_open_hook(UiContext& ui, fw::EditorWindowState& window, PendingSize& pending) {
    fonts_install(ui.fonts, fonts_setup());
    start_update_check();
    const auto [w, h] = window.size();
    const auto [min_w, min_h] = kEditorSmallestStoredSize;
    // One side below its smallest stored value is enough to ask for the whole default size.
    if (w < min_w || h < min_h) request_editor_size(pending, window, kEditorDefaultSize);
}

void resize_self_test(UiContext& ui, EditorUiState& state, const EditorFrameShared& shared) {
    if (!std::getenv("OSTREL_AUTO_RESIZE")) return;
    // n is the frame's index counted from 0, so 119 is the 120th frame. The counter keeps rising,
    // so each size is asked for only once.
    const std::uint64_t n = state.self_test_frame++;
    if (n == 119) request_editor_size(shared.pending, shared.window, {760, 560});
    if (n == 239) request_editor_size(shared.pending, shared.window, {1500, 950});
    // The test comes after the increment, so the trace is written on the 60th, 120th and later
    // frames, counting from 1.
    if (state.self_test_frame % 60 != 0) return;
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    const auto [sw, sh] = shared.window.size();
    const std::string line = fmt::format(
        "[resize-debug] frame {} screen-rect {:.0f}x{:.0f} ppp {} stored-size ({}, {})\n",
        state.self_test_frame, screen.x, screen.y, ui_pixels_per_point(ui), sw, sh);
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

void set_analysis_source(fw::GuiContext& setter, PluginParams& params, std::int32_t value) {
    // An equal value sends no begin, set and end sequence to the host.
    if (params.analyze.value() == value) return;
    setter.begin_set_parameter(params.analyze);
    // The host gets the value normalized, converted from the plain choice by preview_normalized.
    setter.set_parameter_normalized(params.analyze, params.analyze.preview_normalized(value));
    setter.end_set_parameter(params.analyze);
}

void analysis_settings_panel(fw::GuiContext& setter, PluginParams& params) {
    // The value changes on the audio side between blocks: paint again when
    // it differs from what was drawn.
    UiContext& ui = ostrel::ui();
    // This is the value drawn in the last frame, kept in the UI context under this key from one
    // frame to the next.
    std::int32_t& drawn = ui_memory<std::int32_t>(ui, "ostrel-analyze-drawn", -1);
    if (drawn != params.analyze.value()) ui_request_repaint(ui);
    drawn = params.analyze.value();
    // Any value other than the sidechain one highlights "Post (main)".
    const bool sidechain = drawn == kAnalyzePreSidechain;
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Analyze");
    ImGui::SameLine();
    if (selectable_button("Post (main)", !sidechain)) {
        set_analysis_source(setter, params, kAnalyzePostMain);
    }
    ImGui::SameLine();
    if (selectable_button("Pre (sidechain)", sidechain)) {
        set_analysis_source(setter, params, kAnalyzePreSidechain);
    }
    ImGui::SameLine();
    ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
}

// The theme the instance holds now; the panel area takes it under the same
// lock a moment later.
Theme current_theme(PluginParams& params) {
    std::lock_guard lock(params.instance_mutex);
    return theme_by_name(params.instance.theme);
}

void bottom_bar(fw::GuiContext& setter, EditorUiState& state, PluginParams& params,
                const BottomBarLayout& layout) {
    // Its buttons and lists take the theme's fills, as the top bar's do.
    const WidgetStyle style(current_theme(params));
    // The WidgetStyle above stays in scope until the function returns, so every item drawn below
    // takes the theme's fills.
    analysis_settings_panel(setter, params);
    file_controls(state, params, layout.file, layout.file_section_right);
    // On two lines, the device settings and the version start a new row.
    if (layout.lines > 1) ImGui::NewLine();
    audio_device_settings(state, setter);
    version_label();
}

void editor_frame(UiContext& ui, fw::GuiContext& setter, EditorUiState& state,
                  const EditorFrameShared& shared) {
    resize_self_test(ui, state, shared);
    // This runs before either panel is drawn, so both panels see this frame's audio-off state.
    audio_off_update(state, setter, shared.params);
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    const BottomBarLayout bar = bottom_bar_layout(state, screen.x);
    const float bar_h = bottom_bar_height(bar);

    // The bottom bar takes its height from the bottom of the window first.
    ImGui::SetNextWindowPos(ImVec2(0, screen.y - bar_h));
    ImGui::SetNextWindowSize(ImVec2(screen.x, bar_h));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, kBarPadding);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    // End and the three PopStyleVar calls run whether or not Begin returned true, as ImGui needs
    // them to balance.
    if (ImGui::Begin("ostrel-bottom", nullptr, kPanelFlags)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const ImVec2 top = ImGui::GetWindowPos();
        // A separator-coloured line along the bar's top edge divides the bar from the central
        // area.
        dl->AddLine(top, ImVec2(top.x + screen.x, top.y), ImGui::GetColorU32(ImGuiCol_Separator));
        bottom_bar(setter, state, shared.params, bar);
    }
    ImGui::End();
    ImGui::PopStyleVar(3);

    // The central area: no fill, no stroke; its content inset.
    const ImRect central(ImVec2(0, 0), ImVec2(screen.x, std::max(0.0f, screen.y - bar_h)));
    // The central height is clamped at 0, so a window shorter than the bar gets an empty central
    // area, not a negative height.
    ImGui::SetNextWindowPos(central.Min);
    ImGui::SetNextWindowSize(central.GetSize());
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::Begin("ostrel-central", nullptr, kPanelFlags | ImGuiWindowFlags_NoBackground);
    // Also when the toolkit skips the window's items: the ring is drained
    // and the defaults saved in every frame.
    const ImRect content(central.Min + ImVec2(kInsetLeft, kInsetTop),
                         central.Max - ImVec2(kInsetRight, kInsetBottom));
    // Example: an 800 x 548 central area gives content from (16, 12) to (784, 540).
    editor_update(ui, state, shared, central, content, bar_h);
    ImGui::End();
    ImGui::PopStyleVar(2);
}

}  // namespace ostrel
