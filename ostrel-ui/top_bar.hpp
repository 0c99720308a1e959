#pragma once
// The editor's second row, wrapping when narrow: theme and target choice,
// the reference-targets window toggle, window size presets, UI zoom and the
// measurement reset. Edits the instance directly; size and reset requests go
// into the frame's output.
#include <span>

namespace ostrel {

struct InstanceState;
struct Theme;
struct ReferenceTarget;
struct PanelOutput;

// `selected` is the entry of `targets` the instance's target names, or none.
void top_bar(InstanceState& instance, const Theme& theme, const ReferenceTarget* selected,
             std::span<const ReferenceTarget> targets, PanelOutput& output);

// The theme combo's popup: the seven theme names; choosing one stores it.
void theme_menu(InstanceState& instance);

// The target combo's popup: one entry per target in list order; choosing
// one makes it the instance's target.
void target_menu(std::span<const ReferenceTarget> targets, const ReferenceTarget* selected,
                 InstanceState& instance);

}  // namespace ostrel
