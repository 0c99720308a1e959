#pragma once
// The file section of the bottom bar: load a file (standalone only), watch
// and cancel its analysis, play, pause and stop it through the analyzer,
// export its Overview card and close it; and the editor's one message line,
// aged here: the newest message while its time lasts, else why the audio is
// off. The only code that starts the file road's workers.
#include <cstdint>
#include <string>

#include "ostrel-plugin/editor/editor_ui_state.hpp"
#include "ostrel-plugin/plugin_params.hpp"

namespace ostrel {

// What the section will take of the bar's row this frame, in points, each
// item with the item spacing before it: its controls, and the file label and
// the message line as they are (0 when not shown), which give way where the
// row is short.
struct FileRowWidths {
    float controls = 0;
    float file_label = 0;
    float message = 0;
};
FileRowWidths file_controls_widths(const EditorUiState& state);

// Once per frame inside the bottom bar, after the analysis-source choice,
// with the frame's file_controls_widths. The section ends before screen x
// `right`: the file label is cut with "…" to the room its controls and the
// message leave (the whole label as its hover text), then the message to
// what is left.
void file_controls(EditorUiState& state, PluginParams& params, const FileRowWidths& widths,
                   float right);

// The file label's duration and the time label's position: "3:07" (whole
// seconds, halves away from zero) and "0:05.3" (tenths).
std::string duration_text(double seconds);
std::string position_text(std::uint64_t frame, float sample_rate);

}  // namespace ostrel
