// A flood logs its first occurrence at once and then one line per interval
// at most, which counts those left out since the line before.
#include "window-bridge/log_throttle.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

TEST(LogThrottle, OneLinePerIntervalCountingThoseLeftOut) {
    const LogThrottle::Clock::time_point t0{};
    const struct {
        std::chrono::milliseconds at;
        std::optional<std::uint64_t> logged;  // those left out before it, when logged
    } steps[] = {
        {0ms, 0},             // the first at once
        {1ms, std::nullopt},  // a flood within the interval
        {500ms, std::nullopt},
        {999ms, std::nullopt},
        {1000ms, 3},  // a whole interval after the last line
        {1500ms, std::nullopt},
        {5000ms, 1},  // after a quiet spell
        {6000ms, 0},
    };
    LogThrottle throttle(1s);
    for (const auto& s : steps)
        EXPECT_EQ(throttle.admit(t0 + s.at), s.logged) << "at " << s.at.count() << " ms";
}

}  // namespace
}  // namespace ostrel
