#pragma once
// The editor window state's persisted form: {"size":[width,height]}.
#include <optional>
#include <string>
#include <string_view>

#include "framework/editor_window_state.hpp"

namespace ostrel {

std::string editor_window_state_to_json(const fw::EditorWindowState& state);
// The stored size, or nothing when the text is not such an object.
std::optional<fw::WindowSize> editor_window_state_from_json(std::string_view text);

}  // namespace ostrel
