/*
 * Creates, installs and frees GUI contexts, and routes the toolkit's clipboard and draw-list
 * callbacks to them. The current context is per thread: ui_make_current sets both this thread's
 * pointer and the toolkit's current context.
 */
#include "window-bridge/ui_context.hpp"

#include <cassert>

namespace ostrel {
namespace {

// Per thread, so each thread can have its own current context.
thread_local UiContext* g_current = nullptr;

void set_clipboard(void* user, const char* text) {
    // Copying only queues an output command; nothing is written to a clipboard here.
    static_cast<UiContext*>(user)->output_commands.push_back(CopyText{text});
}

// Pastes come in as events carrying the clipboard's text (read when the
// paste key was pressed); the toolkit's text fields ask for it here.
const char* get_clipboard(void* user) {
    return static_cast<UiContext*>(user)->paste_buffer.c_str();
}

}  // namespace

void paint_callback_marker(const ImDrawList*, const ImDrawCmd*) {}

UiContext* ui_context_new() {
    auto* ctx = new UiContext;
    ctx->imgui = ImGui::CreateContext();
    // Must come before GetIO, which reads the toolkit's current context.
    ui_make_current(ctx);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset | ImGuiBackendFlags_HasMouseCursors;
    io.BackendPlatformName = "ostrel-window";
    io.BackendRendererName = "ostrel-gles3";
    io.ClipboardUserData = ctx;
    io.SetClipboardTextFn = set_clipboard;
    io.GetClipboardTextFn = get_clipboard;
    return ctx;
}

void ui_context_free(UiContext* ctx) {
    if (!ctx) return;
    // Clears the pointer so ui() cannot return a freed context.
    if (g_current == ctx) g_current = nullptr;
    ImGui::DestroyContext(ctx->imgui);
    delete ctx;
}

void ui_make_current(UiContext* ctx) {
    g_current = ctx;
    ImGui::SetCurrentContext(ctx ? ctx->imgui : nullptr);
}

UiContext& ui() {
    assert(g_current);
    return *g_current;
}

void ui_add_paint_callback(UiContext& ctx, ImDrawList* list, ImVec2 min, ImVec2 max,
                           std::shared_ptr<GpuPaintHook> hook,
                           std::optional<std::pair<ImVec2, ImVec2>> reach) {
    ctx.paint_callbacks.push_back({min, max, std::move(hook), reach});
    // The callback's user data is the 1-based index of the record just pushed, so 0 never names a
    // record: the first callback carries 1 and refers to paint_callbacks[0].
    list->AddCallback(
        paint_callback_marker,
        reinterpret_cast<void*>(static_cast<std::uintptr_t>(ctx.paint_callbacks.size())));
}

}  // namespace ostrel
