/*
 * Keeps the editor's last requested size behind its mutex and sends a request to both that pending
 * size and the window state. The lock covers only the copy or store of the pair.
 */
#include "ostrel-plugin/editor/editor_size.hpp"

namespace ostrel {

std::optional<fw::WindowSize> pending_size_get(PendingSize& pending) {
    std::lock_guard lock(pending.mutex);
    return pending.size;
}

void pending_size_set(PendingSize& pending, fw::WindowSize size) {
    std::lock_guard lock(pending.mutex);
    pending.size = size;
}

void request_editor_size(PendingSize& pending, fw::EditorWindowState& window, fw::WindowSize size) {
    pending_size_set(pending, size);
    window.set_requested_size(size);
}

}  // namespace ostrel
