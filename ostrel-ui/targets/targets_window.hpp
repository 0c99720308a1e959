#pragma once
// The "Reference targets" window: every target (the built-ins, then the
// user's) with copy, edit and delete, "New target…" and the form. It
// changes no store itself: each change leaves as a target action in the
// frame's output, and a Save also makes the saved target the instance's.
#include <optional>
#include <span>
#include <string>

#include "ostrel-ui/targets/target_form.hpp"

namespace ostrel {

struct InstanceState;
struct PanelOutput;
struct ReferenceTarget;
struct Theme;

// GUI memory: whether the window is shown (the top bar toggles it).
inline constexpr const char* kTargetEditorOpenId = "ostrel-target-editor-open";
// GUI memory: the form's draft, kept while the window is closed.
inline constexpr const char* kTargetEditorDraftId = "ostrel-target-editor-draft";

// The window, while the open flag in GUI memory is set; its close control
// clears the flag. The draft is read from and left in GUI memory.
void reference_targets_window(std::span<const ReferenceTarget> targets, InstanceState& instance,
                              PanelOutput& output, const Theme& theme);

// The window's content: the list, "New target…" and, while a draft exists,
// the form.
void targets_window(std::span<const ReferenceTarget> targets, std::optional<TargetDraft>& draft,
                    InstanceState& instance, PanelOutput& output, const Theme& theme);

// A list row's values: the LUFS without decimals and the true peak with one,
// "—" for a value that is absent or not finite ("-14 / -1.0", "— / -0.3").
std::string target_values_label(const ReferenceTarget& t);

}  // namespace ostrel
