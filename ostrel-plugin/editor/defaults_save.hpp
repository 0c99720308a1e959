#pragma once
// Writing the user's defaults ("defaults.json") from the editor: at most
// every kDefaultsSaveInterval while the instance state changes, and whatever
// is still waiting when the editor closes. A save that fails is tried again
// at the next interval; only a save that succeeded counts as saved.
#include "ostrel-core/instance_state.hpp"
#include "ostrel-plugin/editor/editor_ui_state.hpp"
#include "ostrel-plugin/plugin_params.hpp"

namespace ostrel {

inline constexpr float kDefaultsSaveInterval = 2.0f;  // seconds

// The same record, floats compared by their bits: a NaN equals itself, so a
// state that holds one is not saved again at every interval.
bool instance_states_identical(const InstanceState& a, const InstanceState& b);

// The state as the file gets it: a float that is not finite would be written
// as null, which makes the next start drop every default, so each one takes
// its field's default instead.
InstanceState instance_state_for_saving(InstanceState s);

enum class DefaultsSave { Unchanged, Saved, Failed };

// Saves when nothing was saved yet or the state differs from the copy saved
// last; that copy becomes `current` only when the save succeeded.
DefaultsSave save_defaults_if_changed(EditorUiState& editor, const InstanceState& current);

// Once per frame with the frame's time step: when the countdown has run out,
// a changed state is saved and the next interval starts (also after a failed
// save, which is retried then). Without a change the countdown stays run
// out, so the next change is saved at once.
void defaults_save_tick(EditorUiState& editor, const InstanceState& current, float dt);

// Saves a change that is still waiting for its interval: when the editor
// closes, before a restart and before a forced exit. Takes the instance
// lock, which the caller must not hold.
void write_pending_defaults(EditorUiState& editor, PluginParams& params);

}  // namespace ostrel
