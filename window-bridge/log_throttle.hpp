#pragma once
// A log line for something that can come in a flood: the first at once,
// then at most one per interval, each saying how many were left out since
// the line before.
#include <chrono>
#include <cstdint>
#include <optional>

namespace ostrel {

class LogThrottle {
  public:
    using Clock = std::chrono::steady_clock;
    explicit LogThrottle(Clock::duration interval) : interval_(interval) {}

    // Counts one occurrence at `now`. When it is to be logged, the number of
    // those left out since the last line; none when it is to be left out.
    std::optional<std::uint64_t> admit(Clock::time_point now);

  private:
    Clock::duration interval_;
    std::optional<Clock::time_point> last_line_;
    std::uint64_t left_out_ = 0;
};

}  // namespace ostrel
