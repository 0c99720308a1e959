#pragma once
// The editor the plug-in hands to the framework: the GUI editor wrapped in
// ResizableEditor, which can be resized (down to kEditorMinSize), reports
// the pending size while one is set and writes the defaults still waiting
// when its window closes.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "framework/editor.hpp"
#include "ostrel-plugin/editor/editor_frame.hpp"
#include "ostrel-plugin/editor/editor_size.hpp"
#include "ostrel-plugin/editor/editor_ui_state.hpp"
#include "ostrel-plugin/editor/text_dump.hpp"
#include "ostrel-plugin/plugin_params.hpp"
#include "window-bridge/renderer.hpp"

namespace ostrel {

// The editor's state behind the lock the window takes around each callback.
struct EditorShared {
    explicit EditorShared(EditorUiState s) : state(std::move(s)) {}
    std::mutex lock;
    // The thread in a callback, which holds `lock`; none between callbacks.
    std::atomic<std::thread::id> in_callback{};
    EditorUiState state;
    // Test-only: the texts of each frame, when OSTREL_TEXT_DUMP asks for them.
    std::optional<TextDump> text_dump = text_dump_from_environment();
};

// `lock` held, and the thread marked as in a callback, for a scope.
class EditorCallbackLock {
  public:
    explicit EditorCallbackLock(EditorShared& shared) : shared_(shared), lock_(shared.lock) {
        shared_.in_callback.store(std::this_thread::get_id());
    }
    ~EditorCallbackLock() { shared_.in_callback.store({}); }
    EditorCallbackLock(const EditorCallbackLock&) = delete;
    EditorCallbackLock& operator=(const EditorCallbackLock&) = delete;

  private:
    EditorShared& shared_;
    std::lock_guard<std::mutex> lock_;
};

// Writes the defaults that are still waiting (write_pending_defaults) while
// the editor exists; nothing once it is gone. It may run while the process
// ends on losing its display, on the thread in one of the editor's
// callbacks (inside an Xlib handler) or on another: it then writes nothing
// and logs why when that thread is the one in the callback, whose lock would
// never come free, or when another thread's callback holds the lock for
// more than a second.
using PendingDefaultsWriter = std::function<void()>;
PendingDefaultsWriter make_pending_defaults_writer(const std::shared_ptr<EditorShared>& shared,
                                                   std::shared_ptr<PluginParams> params);

class ResizableEditor final : public fw::Editor {
  public:
    ResizableEditor(std::unique_ptr<fw::Editor> inner,
                    std::shared_ptr<fw::EditorWindowState> window,
                    std::shared_ptr<PendingSize> pending, PendingDefaultsWriter write_pending)
        : inner_(std::move(inner)),
          window_(std::move(window)),
          pending_(std::move(pending)),
          write_pending_(std::move(write_pending)) {}

    // Dropping the handle closes the inner window, ends a running update
    // check and waits for it, then writes the pending defaults: a change
    // made less than the save interval before closing is kept.
    std::unique_ptr<fw::EditorHandle> open(fw::ParentWindow parent,
                                           std::shared_ptr<fw::GuiContext> context) override;
    fw::WindowSize size() override;
    bool set_scale(float factor) override { return inner_->set_scale(factor); }
    void parameter_changed(const std::string& id, float v) override {
        inner_->parameter_changed(id, v);
    }
    void modulation_changed(const std::string& id, float v) override {
        inner_->modulation_changed(id, v);
    }
    void all_parameters_changed() override { inner_->all_parameters_changed(); }
    bool capability() override { return false; }
    bool request_size(std::uint32_t width, std::uint32_t height) override;
    fw::SizeHints size_hints() override { return {1, 1, true, true, true, false}; }

    const PendingDefaultsWriter& pending_defaults_writer() const { return write_pending_; }

  private:
    std::unique_ptr<fw::Editor> inner_;
    std::shared_ptr<fw::EditorWindowState> window_;
    std::shared_ptr<PendingSize> pending_;
    PendingDefaultsWriter write_pending_;
};

// The renderer options the editor asks for: vertical sync, single-sampled,
// dithered, no depth buffer.
WindowGraphicsOptions editor_graphics_options();

// Moves the state into a new GUI editor; none when the framework gives no
// editor.
std::unique_ptr<ResizableEditor> build_editor(std::shared_ptr<PluginParams> params,
                                              EditorUiState state);

}  // namespace ostrel
