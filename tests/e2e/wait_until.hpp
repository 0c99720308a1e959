#pragma once
// Waiting for a state of the program under test, never for a time: a
// condition polled until it holds or a deadline passes. A deadline is about
// ten times what the wait usually takes, so that a loaded machine makes a
// case slower but does not fail it; when one passes, the failure says what
// did not come and how long it was waited for.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string_view>
#include <thread>

namespace ostrel::e2e {

using namespace std::chrono_literals;

// Asks `done` every `poll` until it holds, and once more at the deadline;
// the failure reads "waited <limit> for <what>".
inline ::testing::AssertionResult wait_until(std::string_view what, std::chrono::milliseconds limit,
                                             const std::function<bool()>& done,
                                             std::chrono::milliseconds poll = 50ms) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return ::testing::AssertionFailure()
                   << "waited " << std::chrono::duration<double>(limit).count() << " s for "
                   << what;
        std::this_thread::sleep_for(poll);
    }
    return ::testing::AssertionSuccess();
}

}  // namespace ostrel::e2e
