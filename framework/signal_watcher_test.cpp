// SIGINT, SIGTERM and SIGHUP sent to the whole process become one stop
// request with one log line naming the signal and the step it came in; none
// of them ends the process by the default action, and a write to a pipe
// nobody reads fails as a write.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "framework/signal_watcher.hpp"

namespace ostrel::fw {
namespace {

using namespace std::chrono_literals;

// Polls `done` with a deadline far above the usual microseconds.
template <class Done>
bool within(std::chrono::seconds limit, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    return done();
}

bool pending(int sig) {
    sigset_t set;
    sigpending(&set);
    return sigismember(&set, sig) == 1;
}

struct Sent {
    int sig;
    const char* line;
};

class SignalWatcherTest : public ::testing::TestWithParam<Sent> {};

TEST_P(SignalWatcherTest, TheFirstSignalStopsAndNamesTheStateLaterOnesAreTaken) {
    StopRequest stop;
    ::testing::internal::CaptureStderr();
    {
        const SignalWatcher watcher(stop);
        stop.enter("connecting to the probe");
        // A thread started now inherits the block, so the default action
        // cannot take the signal on it either.
        std::thread late([] { std::this_thread::sleep_for(200ms); });
        kill(getpid(), GetParam().sig);
        EXPECT_TRUE(within(10s, [&] { return stop.stopping(); }))
            << "no stop request 10 s after the signal";
        kill(getpid(), GetParam().sig);
        EXPECT_TRUE(within(10s, [&] { return !pending(GetParam().sig); }))
            << "the second signal was not taken within 10 s";
        late.join();
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, ::testing::HasSubstr(GetParam().line));
    EXPECT_EQ(err.find(GetParam().line), err.rfind(GetParam().line)) << err;
}

INSTANTIATE_TEST_SUITE_P(Table, SignalWatcherTest,
                         ::testing::Values(Sent{SIGINT,
                                                "SIGINT received while connecting to the "
                                                "probe; stopping"},
                                           Sent{SIGTERM,
                                                "SIGTERM received while connecting to "
                                                "the probe; stopping"},
                                           Sent{SIGHUP,
                                                "SIGHUP received while connecting to "
                                                "the probe; stopping"}),
                         [](const auto& i) { return std::string(sigabbrev_np(i.param.sig)); });

TEST(SignalWatcher, AWriteToAPipeNobodyReadsFailsAndTheProcessRunsOn) {
    StopRequest stop;
    const SignalWatcher watcher(stop);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    errno = 0;
    EXPECT_EQ(write(fds[1], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    close(fds[1]);
    EXPECT_FALSE(stop.stopping());
}

TEST(SignalWatcher, EndingWithoutASignalLeavesTheRequestUnset) {
    StopRequest stop;
    { const SignalWatcher watcher(stop); }
    EXPECT_FALSE(stop.stopping());
}

}  // namespace
}  // namespace ostrel::fw
