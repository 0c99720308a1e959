#pragma once
// The editor's third row, wrapping when narrow: one chip per panel kind that
// shows or hides it, the grid's column count ("GRID"), the row unit ("ROW"),
// the presets combo with the built-in arrangements and the user's saved
// presets, and "Save…", which names a new preset. Edits instance.layout
// directly.
//
// The preset list lives in GUI memory: it is read from "layouts.json" the
// first time the row is drawn in a GUI context, and every change of it is
// written to that file at once. A failed write is dropped; the list stays
// changed and the next change writes it whole again.
namespace ostrel {

struct InstanceState;
struct Theme;

// GUI memory: the preset list (absent until it is first read) and the name
// being typed (absent while no preset is being named).
inline constexpr const char* kLayoutPresetsId = "ostrel-layout-presets";
inline constexpr const char* kLayoutNamingId = "ostrel-layout-naming";

void layout_toolbar(InstanceState& instance, const Theme& theme);

}  // namespace ostrel
