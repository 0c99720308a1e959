#include "ostrel-ui/layout/panel_grid.hpp"

#include <optional>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "ostrel-core/instance_state.hpp"
#include "ostrel-ui/layout/grid_packer.hpp"
#include "ostrel-ui/layout/panel_drag.hpp"
#include "ostrel-ui/layout/panel_title_bar.hpp"
#include "ostrel-ui/look/paint.hpp"
#include "ostrel-ui/look/text_log.hpp"
#include "ostrel-ui/look/theme.hpp"
#include "ostrel-ui/panels/draw_module.hpp"
#include "ostrel-ui/panels/panel_context.hpp"
#include "window-bridge/ui_context.hpp"

namespace ostrel {
namespace {

constexpr float kCardRadius = 10.0f;
constexpr float kDragRadius = 5.0f;
constexpr std::uint8_t kDraggedShade = 70;
constexpr float kTargetOutlineWidth = 1.5f;
const ImVec2 kDragLabelOffset{12, -8};
constexpr float kDragLabelSize = 11.0f;
constexpr float kSpaceBelowGrid = 18.0f;
constexpr ImGuiWindowFlags kPanelFlags = ImGuiWindowFlags_NoScrollbar |
                                         ImGuiWindowFlags_NoScrollWithMouse |
                                         ImGuiWindowFlags_NoBackground;

// The dragged kind, and the pointer of the previous frame (none when it had
// no position), by which a move needs the pointer to come onto a panel.
constexpr const char* kDragMemory = "ostrel-panel-drag";
constexpr const char* kDragPointerMemory = "ostrel-panel-drag-pointer";

// What the panels of one frame share.
struct GridFrame {
    const GridPacking& packing;
    ModulesState& modules;
    const PanelContext& context;
    WaterfallSettings waterfall;
    bool fixed_colormap = false;
    std::optional<PanelKind> dragged;
    GridEdits edits;
    std::vector<DropTarget> targets;
};

// For its lifetime, when `unseen` is set, what is drawn reaches neither the
// text log nor the font bake: nobody sees it.
class UnseenScope {
  public:
    explicit UnseenScope(bool unseen)
        : saved_(text_log_current()), fonts_(ui().fonts), unseen_(unseen) {
        if (!unseen_) return;
        text_log_install(nullptr);
        fonts_.unseen = true;
    }
    ~UnseenScope() {
        if (!unseen_) return;
        text_log_install(saved_);
        fonts_.unseen = false;
    }
    UnseenScope(const UnseenScope&) = delete;
    UnseenScope& operator=(const UnseenScope&) = delete;

  private:
    TextLog* saved_;
    GuiFonts& fonts_;
    bool unseen_;
};

ImVec2 snapped(ImVec2 p) { return ImFloor(p + ImVec2(0.5f, 0.5f)); }

void draw_panel(GridFrame& f, const GridPlacement& p, const ImRect& rect) {
    const Theme& theme = f.context.theme;
    paint_rect(painter_for(rect), rect, kCardRadius, theme.bg1, Stroke{1, theme.grid});
    f.targets.push_back({p.kind, rect});
    const ImVec2 inset(kPanelInset, kPanelInset);
    // Ids by kind, so that a panel keeps its region and drag handle when it
    // moves.
    ImGui::PushID(static_cast<int>(p.kind));
    // The toolkit floors a child region's position and size to whole points:
    // round both edges instead, so that each lies within half a point.
    const ImVec2 min = snapped(rect.Min + inset), max = snapped(rect.Max - inset);
    ImGui::SetCursorScreenPos(min);
    // The toolkit reports a child region scrolled wholly out of view as not
    // shown. Its content is drawn all the same, so that the panel's own
    // state goes on (smoothing and holds, the short-term history, the
    // spectrogram's columns, the waterfall's rows); nothing of it reaches
    // the screen, and its texts stay out of the log and the font bake.
    const bool shown = ImGui::BeginChild("ostrel-panel", max - min, false, kPanelFlags);
    const ImVec2 top = ImGui::GetCursorScreenPos();
    if (shown)
        panel_title_bar({p.kind, theme, rect, p.span, f.packing.cols, p.units}, f.dragged, f.edits);
    ImGui::SetCursorScreenPos(top + ImVec2(0, kTitleRowHeight));
    {
        const UnseenScope unseen(!shown);
        draw_module(f.modules, p.kind, f.context, f.waterfall, f.fixed_colormap);
    }
    ImGui::EndChild();
    ImGui::PopID();
}

void drag_overlay(GridFrame& f, LayoutState& layout, const ImRect& clip,
                  std::optional<ImVec2> previous) {
    const PanelKind dragged = *f.dragged;
    const Theme& theme = f.context.theme;
    const Painter over{ImGui::GetForegroundDrawList(), clip};
    for (const DropTarget& t : f.targets) {
        if (t.kind != dragged) continue;
        paint_rect(over, t.rect, kDragRadius, at_alpha(kBlack, kDraggedShade));
        break;
    }
    const ImVec2 pointer = ImGui::GetIO().MousePos;
    if (const DropTarget* t = drop_target_at(f.targets, dragged, pointer)) {
        paint_rect(over, t->rect, kDragRadius, Color{},
                   Stroke{kTargetOutlineWidth, theme.plot_trace});
    }
    if (const DropTarget* t = drop_target_entered(f.targets, dragged, pointer, previous)) {
        move_panel(layout.order, dragged, t->kind);
    }
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    const Painter label{ImGui::GetForegroundDrawList(), ImRect(ImVec2(0, 0), screen)};
    paint_text(label, pointer + kDragLabelOffset, TextAnchor::LeftCenter, panel_kind_title(dragged),
               kDragLabelSize, theme.plot_text);
}

void apply_edits(LayoutState& layout, const GridEdits& edits) {
    if (edits.height) layout.heights[edits.height->kind] = edits.height->value;
    if (edits.span) layout.spans[edits.span->kind] = edits.span->value;
    if (edits.hide) layout.enabled[*edits.hide] = false;
}

}  // namespace

void panel_grid(InstanceState& instance, ModulesState& modules, const PanelContext& context) {
    UiContext& ui = ostrel::ui();
    LayoutState& layout = instance.layout;
    const GridPacking packing = grid_pack(layout, ImGui::GetContentRegionAvail().x);

    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImRect grid(origin, origin + ImVec2(packing.width, packing.height));
    ImGui::ItemSize(grid.GetSize());
    ImGui::ItemAdd(grid, 0);
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImRect clip(list->GetClipRectMin(), list->GetClipRectMax());

    auto& stored = ui_memory<std::optional<PanelKind>>(ui, kDragMemory);
    // A drag never outlives the button, whatever became of its handle.
    if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) stored.reset();

    GridFrame f{packing, modules, context, instance.waterfall, instance.spectro_fixed_colormap,
                stored,  {},      {}};
    f.targets.reserve(packing.placements.size());
    for (const GridPlacement& p : packing.placements) {
        draw_panel(f, p, ImRect(origin + ImVec2(p.x0, p.y0), origin + ImVec2(p.x1, p.y1)));
    }

    auto& previous = ui_memory<std::optional<ImVec2>>(ui, kDragPointerMemory);
    const bool pointer = ImGui::IsMousePosValid();
    if (f.dragged && pointer) drag_overlay(f, layout, clip, previous);
    previous = pointer ? std::optional(ImGui::GetIO().MousePos) : std::nullopt;
    ui_memory<std::optional<PanelKind>>(ui, kDragMemory) = f.dragged;

    instance.waterfall = f.waterfall;
    instance.spectro_fixed_colormap = f.fixed_colormap;
    apply_edits(layout, f.edits);

    ImGui::SetCursorScreenPos(ImVec2(origin.x, grid.Max.y));
    ImGui::Dummy(ImVec2(0, kSpaceBelowGrid));
}

}  // namespace ostrel
