/*
 * Queues texture changes in the registry's pending delta without touching GL. Registration takes
 * ids from a counter starting at 1, and textures_take moves the whole delta out, leaving an empty
 * one for the next pass.
 */
#include "window-bridge/textures.hpp"

#include <utility>

namespace ostrel {

std::uint64_t texture_register(TextureRegistry& reg, ColorImage image, TextureFilter filter,
                               std::string name) {
    // Ids are never reused, not even after a free.
    const std::uint64_t id = reg.next_id++;
    reg.pending.set.push_back({id, std::move(image), std::nullopt, filter, std::move(name)});
    return id;
}

void texture_replace(TextureRegistry& reg, std::uint64_t id, ColorImage image,
                     TextureFilter filter) {
    reg.pending.set.push_back({id, std::move(image), std::nullopt, filter, {}});
}

void texture_update(TextureRegistry& reg, std::uint64_t id, std::uint32_t x, std::uint32_t y,
                    ColorImage region, TextureFilter filter) {
    // A set with a position is a partial update.
    reg.pending.set.push_back({id, std::move(region), std::pair{x, y}, filter, {}});
}

void texture_free(TextureRegistry& reg, std::uint64_t id) { reg.pending.free.push_back(id); }

TexturesDelta textures_take(TextureRegistry& reg) { return std::exchange(reg.pending, {}); }

}  // namespace ostrel
