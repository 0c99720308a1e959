/*
 * Builds the plug-in's editor and ties the closing of its window to writing the defaults still
 * waiting. build_editor creates one EditorShared. Both window callbacks lock it through
 * EditorCallbackLock, and the pending-defaults writer reaches it only through a weak pointer.
 * ResizableEditor::open wraps each window handle in ClosingHandle, whose destructor runs that
 * writer. The writer does not try the lock from the thread inside a callback, and it stops waiting
 * after about a second otherwise, so closing does not wait without bound on the editor's lock.
 */
#include "ostrel-plugin/editor/editor.hpp"

#include <algorithm>
#include <chrono>

#include "framework/logger.hpp"
#include "ostrel-plugin/editor/defaults_save.hpp"
#include "ostrel-plugin/editor/editor_frame.hpp"
#include "ostrel-plugin/update/update_check.hpp"
#include "window-bridge/gui_editor.hpp"

namespace ostrel {
namespace {

class ClosingHandle final : public fw::EditorHandle {
  public:
    ClosingHandle(std::unique_ptr<fw::EditorHandle> inner, PendingDefaultsWriter on_close)
        : inner_(std::move(inner)), on_close_(std::move(on_close)) {}
    ~ClosingHandle() override {
        inner_.reset();
        // No request may still run while the process ends.
        stop_update_check();
        // A handle made with an empty writer skips the write.
        if (on_close_) on_close_();
    }

  private:
    std::unique_ptr<fw::EditorHandle> inner_;
    PendingDefaultsWriter on_close_;
};

// Another thread's callback ends within a frame's time; this bound only
// keeps a thread stuck in one from holding the writer for ever.
constexpr auto kCallbackWait = std::chrono::seconds(1);

bool lock_within(std::unique_lock<std::mutex>& lock) {
    const auto deadline = std::chrono::steady_clock::now() + kCallbackWait;
    // This polls every millisecond rather than blocking, because std::mutex has no timed lock.
    // Polling lets the wait end at the deadline.
    while (!lock.try_lock()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace

PendingDefaultsWriter make_pending_defaults_writer(const std::shared_ptr<EditorShared>& shared,
                                                   std::shared_ptr<PluginParams> params) {
    // The writer holds only a weak pointer, so a writer that outlives the editor does not keep
    // EditorShared alive.
    return [weak = std::weak_ptr<EditorShared>(shared), params = std::move(params)] {
        const auto s = weak.lock();
        if (!s) return;
        // The lock is deferred so that lock_within can take it with a deadline.
        std::unique_lock lock(s->lock, std::defer_lock);
        // The owner check comes first, so the thread that already holds the lock never tries to
        // take it again.
        if (s->in_callback.load() == std::this_thread::get_id() || !lock_within(lock)) {
            fw::log_target("ostrel_plugin")
                ->warn("the pending defaults are not written: the editor is drawing a frame");
            return;
        }
        // This runs with the editor lock held, and write_pending_defaults then takes the instance
        // lock inside it.
        write_pending_defaults(s->state, *params);
    };
}

std::unique_ptr<fw::EditorHandle> ResizableEditor::open(fw::ParentWindow parent,
                                                        std::shared_ptr<fw::GuiContext> context) {
    auto inner = inner_->open(parent, std::move(context));
    // When the inner window fails to open, no handle is returned and no write on closing is set
    // up.
    if (!inner) return nullptr;
    // Each opened window gets its own copy of the one writer.
    return std::make_unique<ClosingHandle>(std::move(inner), write_pending_);
}

fw::WindowSize ResizableEditor::size() {
    if (auto pending = pending_size_get(*pending_)) return *pending;
    return inner_->size();
}

bool ResizableEditor::request_size(std::uint32_t width, std::uint32_t height) {
    const fw::WindowSize size{std::max(width, kEditorMinSize.first),
                              std::max(height, kEditorMinSize.second)};
    if (pending_size_get(*pending_) == size) return true;
    request_editor_size(*pending_, *window_, size);
    return true;
}

WindowGraphicsOptions editor_graphics_options() {
    return WindowGraphicsOptions{PresentMode::AutoVsync, false, 0, true};
}

std::unique_ptr<ResizableEditor> build_editor(std::shared_ptr<PluginParams> params,
                                              EditorUiState state) {
    auto pending = std::make_shared<PendingSize>();
    auto shared = std::make_shared<EditorShared>(std::move(state));
    auto window = params->editor_window;
    GuiOpenCallback open = [shared, window, pending](UiContext& ui, WindowQueue&) {
        const EditorCallbackLock lock(*shared);
        editor_open_hook(ui, *window, *pending);
    };
    GuiFrameCallback frame = [shared, window, pending, params](UiContext& ui, WindowQueue&,
                                                               fw::GuiContext& setter) {
        const EditorCallbackLock lock(*shared);
        const TextDumpFrame dump(shared->text_dump, ui);
        editor_frame(ui, setter, shared->state, EditorFrameShared{*window, *pending, *params});
    };
    auto inner =
        create_gui_editor(window, editor_graphics_options(), std::move(open), std::move(frame));
    if (!inner) return nullptr;
    // The writer made here shares the callbacks' EditorShared, so it saves the same state that the
    // frames edit.
    return std::make_unique<ResizableEditor>(std::move(inner), window, pending,
                                             make_pending_defaults_writer(shared, params));
}

}  // namespace ostrel
