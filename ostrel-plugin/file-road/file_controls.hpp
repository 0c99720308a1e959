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

// Once per frame inside the bottom bar, after the analysis-source choice.
void file_controls(EditorUiState& state, PluginParams& params);

// The file label's duration and the time label's position: "3:07" (whole
// seconds, halves away from zero) and "0:05.3" (tenths).
std::string duration_text(double seconds);
std::string position_text(std::uint64_t frame, float sample_rate);

}  // namespace ostrel
