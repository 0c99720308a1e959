#pragma once
// The GUI context as the program sees it: the toolkit's context plus what the
// toolkit itself lacks here (zoom, texture registry, fonts baked per pixel
// size, repaint requests, output and viewport commands, typed memory by id,
// paint callbacks). Code that draws reaches the current one through ui().
#include <any>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <imgui.h>

#include "window-bridge/gui_events.hpp"
#include "window-bridge/gui_fonts.hpp"
#include "window-bridge/paint_callback.hpp"
#include "window-bridge/textures.hpp"

namespace ostrel {

struct ViewportClose {};
struct ViewportInnerSize {
    float width = 0, height = 0;  // points
};
using ViewportCommand = std::variant<ViewportClose, ViewportInnerSize>;

struct OpenUrl {
    std::string url;
};
struct CopyText {
    std::string text;
};
using OutputCommand = std::variant<CopyText, OpenUrl>;

constexpr double kNoRepaint = std::numeric_limits<double>::infinity();

// The open-hand cursor over what the pointer can grab and drag. The toolkit
// has none, so it takes the first cursor number past the toolkit's own.
inline constexpr ImGuiMouseCursor kGrabCursor = ImGuiMouseCursor_COUNT;

struct UiContext {
    ImGuiContext* imgui = nullptr;
    float zoom = 1.0f;
    // Physical pixels per logical pixel, as the window reports it.
    float native_pixels_per_point = 1.0f;
    TextureRegistry textures;
    GuiFonts fonts;
    std::unordered_map<std::string, std::any> memory;

    // Collected during a pass, handed over with its output.
    double repaint_delay = kNoRepaint;
    std::vector<OutputCommand> output_commands;
    std::vector<ViewportCommand> viewport_commands;
    std::vector<PaintCallback> paint_callbacks;
    std::string paste_buffer;

    // Between passes: the events held back for a later pass (one pass shows
    // one change of each button and key), the modifiers the toolkit holds,
    // and the time of the last pass.
    std::vector<GuiEvent> deferred;
    Modifiers modifiers;
    double last_time = -1.0;
};

// Makes a context with its own toolkit context (no ini file, 16-bit index
// draw lists with vertex offsets) and installs it as current.
UiContext* ui_context_new();
void ui_context_free(UiContext* ctx);
// Makes ctx the current context of this thread.
void ui_make_current(UiContext* ctx);
// The current context; only valid while one is installed.
UiContext& ui();

inline float ui_pixels_per_point(const UiContext& ctx) {
    return ctx.native_pixels_per_point * ctx.zoom;
}

inline void ui_request_repaint(UiContext& ctx) { ctx.repaint_delay = 0.0; }
inline void ui_request_repaint_after(UiContext& ctx, double seconds) {
    if (seconds < ctx.repaint_delay) ctx.repaint_delay = seconds;
}
inline void ui_open_url(UiContext& ctx, std::string url) {
    ctx.output_commands.push_back(OpenUrl{std::move(url)});
}
inline void ui_send_viewport(UiContext& ctx, ViewportCommand cmd) {
    ctx.viewport_commands.push_back(cmd);
}

// Registers a paint callback over [min, max] (points) in the draw list,
// drawing only within `reach` when given.
void ui_add_paint_callback(UiContext& ctx, ImDrawList* list, ImVec2 min, ImVec2 max,
                           std::shared_ptr<GpuPaintHook> hook,
                           std::optional<std::pair<ImVec2, ImVec2>> reach = std::nullopt);

// Transient per-context memory by id; made from init on first use.
template <class T>
T& ui_memory(UiContext& ctx, const std::string& id, T init = T{}) {
    auto [it, fresh] = ctx.memory.try_emplace(id);
    if (fresh || !it->second.has_value() || it->second.type() != typeid(T)) {
        it->second = std::move(init);
    }
    return *std::any_cast<T>(&it->second);
}

}  // namespace ostrel
