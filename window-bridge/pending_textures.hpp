#pragma once
// Texture changes of GUI passes that were not painted, kept for the next
// paint. Uploads that a later one makes pointless are dropped as they come:
// per texture the queue holds either one whole image, into which later
// regions are written, or region updates none of which lies inside a later
// one. Once a texture's region updates pass the size of its image they are
// uploaded at once, without painting. The queue so stays within the size of
// the textures it touches, however long nothing is painted, and the next
// paint shows what painting every pass would have shown.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "window-bridge/textures.hpp"

namespace ostrel {

// The GPU side of the queue.
struct TextureUploader {
    // Bytes of the texture's image on the GPU; 0 when it has none.
    std::function<std::size_t(std::uint64_t id)> bytes;
    // Applies the updates now, in order.
    std::function<void(const std::vector<TextureSet>&)> upload;
};

// Adds one pass's changes after those already queued.
void pending_textures_add(TexturesDelta& queue, TexturesDelta&& pass, const TextureUploader& gpu);

// The image bytes the queue holds.
std::size_t pending_textures_bytes(const TexturesDelta& queue);

}  // namespace ostrel
