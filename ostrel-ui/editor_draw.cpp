#include "ostrel-ui/editor_draw.hpp"

#include <algorithm>

#include <imgui.h>
#include <imgui_internal.h>

#include "ostrel-core/instance_state.hpp"
#include "ostrel-targets/reference_target.hpp"
#include "ostrel-ui/editor_header.hpp"
#include "ostrel-ui/layout/layout_migration.hpp"
#include "ostrel-ui/layout/layout_toolbar.hpp"
#include "ostrel-ui/layout/panel_grid.hpp"
#include "ostrel-ui/look/paint.hpp"
#include "ostrel-ui/look/theme.hpp"
#include "ostrel-ui/look/widget_style.hpp"
#include "ostrel-ui/panels/panel_context.hpp"
#include "ostrel-ui/targets/targets_window.hpp"
#include "ostrel-ui/top_bar.hpp"
#include "window-bridge/ui_context.hpp"

namespace ostrel {
namespace {

constexpr float kBackgroundBleed = 12.0f;
constexpr float kGridGap = 4.0f;

// The region grown by 12 points, in the theme's background. It is painted
// in the draw list of the window that holds the region, under its full
// rect: a child region's clip would cut the bleed off, and that window's
// insets are wider than the bleed at the sides, which would stay unthemed.
void paint_background(const Theme& theme) {
    ImGuiWindow* central = ImGui::GetCurrentWindow()->RootWindow;
    const ImVec2 min = ImGui::GetCursorScreenPos();
    ImRect fill(min, min + ImGui::GetContentRegionAvail());
    fill.Expand(kBackgroundBleed);
    fill.Add(central->Rect());
    paint_rect(Painter{central->DrawList, central->Rect()}, fill, 0.0f, theme.bg0);
}

}  // namespace

const ReferenceTarget* selected_target(std::span<const ReferenceTarget> targets,
                                       const TargetRef& ref) {
    const auto it = std::find_if(targets.begin(), targets.end(),
                                 [&](const ReferenceTarget& t) { return t.id == ref.id; });
    return it == targets.end() ? nullptr : &*it;
}

PanelOutput editor_draw(InstanceState& instance, ModulesState& modules, const PanelInput& input) {
    PanelOutput output;
    ImGui::PushTextWrapPos(-1.0f);  // no line wrapping anywhere below
    migrate_instance_layout(instance);
    const Theme theme = theme_by_name(instance.theme);
    const WidgetStyle style(theme);
    paint_background(theme);
    const ReferenceTarget* target = selected_target(input.targets, instance.target);

    editor_header(theme, target, input.snapshot);
    top_bar(instance, theme, target, input.targets, output);
    layout_toolbar(instance, theme);
    reference_targets_window(input.targets, instance, output, theme);
    ImGui::Dummy(ImVec2(0, kGridGap));

    const PanelContext context{input.snapshot, input.history,     theme,
                               target,         input.sample_rate, input.analysis};
    ImGui::BeginChild("ostrel-grid-scroll", ImVec2(0, 0), false,
                      ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_NoBackground);
    panel_grid(instance, modules, context);
    ImGui::EndChild();
    ImGui::PopTextWrapPos();
    return output;
}

}  // namespace ostrel
