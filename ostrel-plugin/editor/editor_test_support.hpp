#pragma once
// Drives the editor's frame through real GUI passes without a window.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "framework/editor.hpp"
#include "ostrel-plugin/editor/editor.hpp"
#include "ostrel-plugin/editor/editor_frame.hpp"
#include "ostrel-plugin/plugin_object.hpp"
#include "tests/support/temp_home.hpp"
#include "window-bridge/gui_pass.hpp"

namespace ostrel::test {

// The editor's default window size, in points at zoom 1.
inline const ImVec2 kDefaultScreen{float(kEditorDefaultSize.first),
                                   float(kEditorDefaultSize.second)};

struct RecordingSetter final : fw::GuiContext {
    std::vector<std::string> calls;
    bool grant_resize = true;
    void begin_set_parameter(fw::Param& p) override { calls.push_back("begin " + p.name()); }
    void set_parameter_normalized(fw::Param& p, float v) override {
        calls.push_back("set " + p.name() + " " + std::to_string(v));
    }
    void end_set_parameter(fw::Param& p) override { calls.push_back("end " + p.name()); }
    bool request_resize() override { return grant_resize; }
};

// A plug-in object over a configuration directory that is empty or that
// `prepare` filled, and a GUI context with the editor's fonts.
struct EditorRig {
    explicit EditorRig(const std::function<void(const TempHome&)>& prepare = {}) {
        if (prepare) prepare(home);
        object = std::make_unique<PluginObject>(plugin_default());
        ui = ui_context_new();
        editor_open_hook(*ui, *object->params->editor_window, pending);
    }
    ~EditorRig() { ui_context_free(ui); }
    EditorUiState& state() { return *object->editor_state; }
    EditorFrameShared shared() {
        return {*object->params->editor_window, pending, *object->params};
    }

    // One pass of editor_frame, `dt` seconds after the previous one, on a
    // screen of the given size in points.
    PassOutput frame(std::vector<GuiEvent> events = {}, ImVec2 screen = kDefaultScreen) {
        GuiInput input;
        input.events = std::move(events);
        input.screen_size = screen;
        input.predicted_dt = static_cast<float>(dt);
        input.time = (time += dt);
        return ui_run_pass(*ui, std::move(input), [&](UiContext& c) {
            editor_frame(c, setter, *object->editor_state, shared());
        });
    }

    // Changes the instance state as the panels do, under its lock.
    void edit_instance(const std::function<void(InstanceState&)>& edit) {
        std::lock_guard lock(object->params->instance_mutex);
        edit(object->params->instance);
    }

    TempHome home;  // first: the object reads the settings files
    std::unique_ptr<PluginObject> object;
    PendingSize pending;
    RecordingSetter setter;
    UiContext* ui = nullptr;
    double time = 0;
    double dt = 1.0 / 60.0;
};

}  // namespace ostrel::test
