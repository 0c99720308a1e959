/*
 * Out-of-line members of the enum and bool parameters. An enum's plain value is an index kept
 * inside its variant list, and its normalized form maps that index linearly onto 0..1 over
 * step_count() steps, so a normalized value is turned back into the nearest index.
 */
#include "framework/param.hpp"

#include <algorithm>
#include <cmath>

#include "common/saturate.hpp"

namespace ostrel::fw {

EnumParam::EnumParam(std::string name, std::vector<std::string> variants,
                     std::int32_t default_index)
    : name_(std::move(name)),
      variants_(std::move(variants)),
      default_(default_index),
      value_(default_index) {}

void EnumParam::set_value(std::int32_t index) noexcept {
    const auto last = static_cast<std::int32_t>(variants_.size()) - 1;
    // An empty variant list gives last = -1; max(last, 0) keeps the clamp range valid (low not
    // above high) and pins the value to 0.
    value_.store(std::clamp(index, 0, std::max(last, 0)), std::memory_order_relaxed);
}

float EnumParam::preview_normalized(std::int32_t index) const noexcept {
    const std::uint32_t steps = step_count();
    if (steps == 0) return 0.0f;
    return static_cast<float>(index) / static_cast<float>(steps);
}

void EnumParam::set_normalized_value(float normalized) noexcept {
    // NaN would pass through std::clamp, so it becomes 0 first. Example: four variants give 3
    // steps, and 0.4 gives 1.2, which rounds to index 1.
    const float n = std::isnan(normalized) ? 0.0f : std::clamp(normalized, 0.0f, 1.0f);
    set_value(saturating_round<std::int32_t>(n * static_cast<float>(step_count())));
}

std::uint32_t EnumParam::step_count() const noexcept {
    return variants_.empty() ? 0 : static_cast<std::uint32_t>(variants_.size() - 1);
}

BoolParam::BoolParam(std::string name, bool default_value)
    : name_(std::move(name)), default_(default_value), value_(default_value) {}

}  // namespace ostrel::fw
