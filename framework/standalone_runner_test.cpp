// The runner's bounds on starting and stopping: a backend that does not
// answer, a slow dummy block, an audio thread that never returns.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

#include "framework/open_in_time.hpp"
#include "framework/standalone_runner.hpp"

namespace ostrel::fw {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct QuietPlugin : Plugin {
    std::shared_ptr<Params> params() const override { return nullptr; }
    std::unique_ptr<Editor> create_editor(TaskExecutor&) override { return nullptr; }
    bool initialize(const AudioIoLayout&, const BufferConfig&) override { return true; }
    void reset() override {}
    ProcessStatus process(ChannelSpans, std::span<const ChannelSpans>,
                          const ProcessContext&) override {
        return ProcessStatus::Normal;
    }
};

// Its first block never ends.
struct StuckPlugin final : QuietPlugin {
    ProcessStatus process(ChannelSpans, std::span<const ChannelSpans>,
                          const ProcessContext&) override {
        for (;;) std::this_thread::sleep_for(1h);
    }
};

PluginInfo info() {
    PluginInfo i;
    i.name = "Probe";
    i.audio_io_layouts = {{2, 2, {}, {}}};
    return i;
}

template <class P>
PluginFactory factory() {
    return [] { return std::make_unique<P>(); };
}

double seconds_since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

TEST(StandaloneRunner, ADummyBlockOfSecondsDoesNotHoldTheStop) {
    // 512 frames at 50 Hz: the backend waits about 10 s between blocks.
    Clock::time_point closed;
    const int rc = run_standalone(info(), factory<QuietPlugin>(),
                                  {"probe", "--backend", "dummy", "--sample-rate", "50"},
                                  [&](WindowLoopContext&) {
                                      std::this_thread::sleep_for(300ms);
                                      closed = Clock::now();
                                  });
    EXPECT_EQ(rc, 0);
    EXPECT_LT(seconds_since(closed), 1.0);
}

void run_stuck() {
    run_standalone(
        info(), factory<StuckPlugin>(), {"probe", "--backend", "dummy"},
        [](WindowLoopContext&) { std::this_thread::sleep_for(100ms); },
        [] { std::fputs("stub: pending settings written\n", stderr); });
    std::fputs("returned\n", stderr);
}

TEST(StandaloneRunnerDeathTest, AnAudioThreadThatDoesNotStopEndsTheProcessAfterTheHook) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_stuck(), ::testing::ExitedWithCode(kAudioStuckExitStatus),
                "the audio thread did not stop within 1.5 s \\(it is running the plug-in's "
                "block\\)[^\n]*\n"
                "stub: pending settings written\n$");
}

// Says when it is closed, on which thread.
struct ProbeBackend final : Backend {
    std::promise<std::thread::id>* closed;
    explicit ProbeBackend(std::promise<std::thread::id>* c) : closed(c) {}
    ~ProbeBackend() override { closed->set_value(std::this_thread::get_id()); }
    float sample_rate() const override { return 48000.0f; }
    std::uint32_t period_size() const override { return 256; }
    bool run(BlockHandler&) override { return true; }
    void stop() override {}
};

TEST(OpenInTime, AnAnswerInTimeIsTheResult) {
    std::atomic<bool> terminate{false};
    auto ok = open_in_time([] { return BackendResult(Err{std::string("no such device")}); }, 2s,
                           terminate, "the device");
    ASSERT_FALSE(ok);
    EXPECT_EQ(ok.error(), "no such device");
}

struct Late {
    const char* name;
    bool terminate;
    const char* error;
};

// Given up on by time or by a stop request, the helper closes its late
// backend itself.
const Late kLate[] = {
    {"time", false, "the server did not answer within 0.2 s"},
    {"terminate", true, "stopped on request"},
};

class OpenInTimeLate : public ::testing::TestWithParam<Late> {};

TEST_P(OpenInTimeLate, GivesUpAndTheHelperClosesWhatItOpenedLater) {
    std::promise<void> answer;
    std::promise<std::thread::id> closed;
    std::atomic<bool> terminate{false};
    std::thread stopper;
    if (GetParam().terminate)
        stopper = std::thread([&] {
            std::this_thread::sleep_for(50ms);
            terminate.store(true);
        });
    const auto start = Clock::now();
    auto r = open_in_time(
        [late = answer.get_future().share(), &closed]() -> BackendResult {
            late.wait();
            return std::unique_ptr<Backend>(std::make_unique<ProbeBackend>(&closed));
        },
        GetParam().terminate ? 10s : 200ms, terminate, "the server");
    const double waited = seconds_since(start);
    if (stopper.joinable()) stopper.join();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), GetParam().error);
    EXPECT_LT(waited, 2.0);

    answer.set_value();
    auto on = closed.get_future();
    ASSERT_EQ(on.wait_for(5s), std::future_status::ready);
    EXPECT_NE(on.get(), std::this_thread::get_id());
}

INSTANTIATE_TEST_SUITE_P(Table, OpenInTimeLate, ::testing::ValuesIn(kLate),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace ostrel::fw
