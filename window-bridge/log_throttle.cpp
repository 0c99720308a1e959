/*
 * Admits an occurrence when no line came within the interval before it; refused ones are counted,
 * and the next admitted one returns and clears that count.
 */
#include "window-bridge/log_throttle.hpp"

namespace ostrel {

std::optional<std::uint64_t> LogThrottle::admit(Clock::time_point now) {
    if (last_line_ && now - *last_line_ < interval_) {
        ++left_out_;
        return std::nullopt;
    }
    last_line_ = now;
    const std::uint64_t left_out = left_out_;
    left_out_ = 0;
    return left_out;
}

}  // namespace ostrel
