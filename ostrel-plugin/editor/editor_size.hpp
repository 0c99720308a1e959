#pragma once
// The editor's sizes, its pending size and the size requests that go
// through it. Sizes are logical pixels, width first.
#include <mutex>
#include <optional>

#include "framework/editor_window_state.hpp"

namespace ostrel {

// The size a new editor window has, and what it is reset to when it opens
// with a stored size below kEditorSmallestStoredSize in either direction.
inline constexpr fw::WindowSize kEditorDefaultSize{1100, 740};
inline constexpr fw::WindowSize kEditorSmallestStoredSize{600, 480};
// The smallest size a resize request is granted.
inline constexpr fw::WindowSize kEditorMinSize{420, 360};

// The last size the editor asked for, in logical pixels; never cleared once
// set. Its lock is held only to copy, compare or store the pair.
struct PendingSize {
    std::mutex mutex;
    std::optional<fw::WindowSize> size;
};

std::optional<fw::WindowSize> pending_size_get(PendingSize& pending);
void pending_size_set(PendingSize& pending, fw::WindowSize size);

// Sets the pending size, then (the lock released) the window state's
// requested size, which the framework acts on at the next frame.
void request_editor_size(PendingSize& pending, fw::EditorWindowState& window, fw::WindowSize size);

}  // namespace ostrel
