#pragma once
// The editor's pending size and the size requests that go through it.
#include <mutex>
#include <optional>

#include "framework/editor_window_state.hpp"

namespace ostrel {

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
