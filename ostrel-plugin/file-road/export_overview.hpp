#pragma once
// The "SVG" and "PNG" buttons of the file controls: the loaded file's
// Overview card, written next to the analysed file.
#include <filesystem>
#include <string_view>

#include "ostrel-media/file_analysis.hpp"
#include "ostrel-plugin/editor/editor_ui_state.hpp"
#include "ostrel-plugin/plugin_params.hpp"

namespace ostrel {

// Builds the card in the instance's theme against its selected target and
// writes it beside `source` ("svg" gives <stem>.ostrel.svg; any other format
// a 2x PNG, <stem>.ostrel.png). `source` is the analysed file's own path
// bytes: the analysis' path text is lossy and may name another file.
//
// The file is staged under a fresh name in the same folder and renamed over
// the target, so a reader sees the old card or the new one, a symbolic link
// at the target is replaced rather than written through, and a failure
// leaves nothing behind. Reports "saved <file name>" (5 s) or
// "export failed: <reason>" (6 s) through `ui.toast`. Runs on the editor
// window thread and blocks it while rendering and writing.
void export_overview(PluginParams& params, std::string_view format, EditorUiState& ui,
                     const FileAnalysis& analysis, const std::filesystem::path& source);

}  // namespace ostrel
