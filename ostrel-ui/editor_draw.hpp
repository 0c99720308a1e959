#pragma once
// The whole central area of the editor, once per GUI frame, drawn into the
// current GUI region: the themed background, the header, the top bar, the
// layout toolbar, the Reference targets window and, in a scroll area, the
// panel grid. Runs on the editor window thread while the caller holds the
// instance's lock; edits the instance directly and hands back what the rest
// of the editor has to act on.
#include <span>

#include "ostrel-ui/panel_input.hpp"
#include "ostrel-ui/panel_output.hpp"

namespace ostrel {

struct InstanceState;
struct ModulesState;
struct TargetRef;

PanelOutput editor_draw(InstanceState& instance, ModulesState& modules, const PanelInput& input);

// The first target whose id is the reference's; its kind is not compared, so
// a built-in target wins over a user target with the same id. None when no
// id matches.
const ReferenceTarget* selected_target(std::span<const ReferenceTarget> targets,
                                       const TargetRef& ref);

}  // namespace ostrel
