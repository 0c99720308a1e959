/*
 * Brings layouts of version 0 and 1 to today's height units and stamps the current version.
 */
#include "ostrel-ui/layout/layout_migration.hpp"

#include <algorithm>
#include <cstdint>

#include "ostrel-core/instance_state.hpp"

namespace ostrel {
namespace {

constexpr std::uint8_t kTallestPanel = 5;

}  // namespace

void migrate_instance_layout(InstanceState& instance) {
    if (instance.v > 1) return;
    for (auto& [kind, h] : instance.layout.heights) {
        // A stored 3 becomes 6, then 5; a stored 128 wraps to 0, then becomes 1.
        const auto doubled = static_cast<std::uint8_t>(h * 2);
        h = std::clamp<std::uint8_t>(doubled, 1, kTallestPanel);
    }
    instance.v = kInstanceStateVersion;
}

}  // namespace ostrel
