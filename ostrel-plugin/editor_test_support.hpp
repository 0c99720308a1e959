#pragma once
// Drives the editor's frame through real GUI passes without a window.
#include <string>
#include <vector>

#include "framework/editor.hpp"
#include "ostrel-plugin/editor.hpp"
#include "ostrel-plugin/editor_frame.hpp"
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

// A plug-in object over an empty configuration directory, and a GUI context
// with the editor's fonts.
struct EditorRig {
    EditorRig() {
        object = std::make_unique<PluginObject>(plugin_default());
        ui = ui_context_new();
        editor_open_hook(*ui, *object->params->editor_window, pending);
    }
    ~EditorRig() { ui_context_free(ui); }
    EditorFrameShared shared() {
        return {*object->params->editor_window, pending, *object->params};
    }

    // One pass of editor_frame on a screen of the given size in points.
    void frame(std::vector<GuiEvent> events = {}, ImVec2 screen = kDefaultScreen) {
        GuiInput input;
        input.events = std::move(events);
        input.screen_size = screen;
        input.time = (time += 1.0 / 60.0);
        ui_run_pass(*ui, std::move(input), [&](UiContext& c) {
            editor_frame(c, setter, *object->editor_state, shell, shared());
        });
    }

    TempHome home;  // first: the object reads the settings files
    std::unique_ptr<PluginObject> object;
    PendingSize pending;
    EditorShell shell;
    RecordingSetter setter;
    UiContext* ui = nullptr;
    double time = 0;
};

}  // namespace ostrel::test
