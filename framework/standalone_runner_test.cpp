// The runner's bounds on starting and stopping: a backend that does not
// answer, a slow dummy block, an audio thread that never returns.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "framework/open_in_time.hpp"
#include "framework/standalone_runner.hpp"
#include "tests/support/temp_dir.hpp"

namespace ostrel::fw {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Accepts every layout and rate, has no parameters and no editor, and leaves each block untouched.
// With no editor, an audio failure in `run_session` sets the stop request.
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
        // `audio.run` never returns, so `audio.stop` cannot end the thread, and `run_session`
        // reaches `kAudioStopLimit`.
        for (;;) std::this_thread::sleep_for(1h);
    }
};

// A single layout, so the default `--audio-layout` of 1 selects it.
PluginInfo info() {
    PluginInfo i;
    i.name = "Probe";
    i.audio_io_layouts = {{2, 2, {}, {}}};
    return i;
}

template <class P>
PluginFactory factory() {
    // Each call builds a fresh plug-in of type P.
    return [] { return std::make_unique<P>(); };
}

double seconds_since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

TEST(StandaloneRunner, ADummyBlockOfSecondsDoesNotHoldTheStop) {
    // 512 frames at 50 Hz: the backend waits about 10 s between blocks.
    Clock::time_point closed;
    StopRequest stop;
    // The loop returns after 300 ms without any stop request. `closed` marks that moment, and the
    // run must end within a second of it although the dummy waits about 10 s between blocks:
    // `audio.stop` has to cut that wait short.
    const int rc = run_standalone(info(), factory<QuietPlugin>(),
                                  {"probe", "--backend", "dummy", "--sample-rate", "50"}, stop,
                                  [&](WindowLoopContext&) {
                                      std::this_thread::sleep_for(300ms);
                                      closed = Clock::now();
                                  });
    EXPECT_EQ(rc, 0);
    EXPECT_LT(seconds_since(closed), 1.0);
}

// Refuses every rate.
struct RefusingPlugin final : QuietPlugin {
    bool initialize(const AudioIoLayout&, const BufferConfig&) override { return false; }
};

TEST(StandaloneRunner, APluginThatRefusesTheRateEndsTheRunWithoutAWindow) {
    StopRequest stop;
    bool window = false;
    const int rc =
        run_standalone(info(), factory<RefusingPlugin>(), {"probe", "--backend", "dummy"}, stop,
                       [&](WindowLoopContext&) { window = true; });
    // `initialize` fails before the audio thread or the window loop starts, so `run_session`
    // returns 1.
    EXPECT_EQ(rc, 1);
    EXPECT_FALSE(window);
}

void run_stuck() {
    StopRequest stop;
    // The loop returns after 100 ms. Stopping then waits 1.5 s for the stuck thread and ends the
    // process after the hook, so "returned" should never be printed.
    run_standalone(
        info(), factory<StuckPlugin>(), {"probe", "--backend", "dummy"}, stop,
        [](WindowLoopContext&) { std::this_thread::sleep_for(100ms); },
        [] { std::fputs("stub: pending settings written\n", stderr); });
    std::fputs("returned\n", stderr);
}

TEST(StandaloneRunnerDeathTest, AnAudioThreadThatDoesNotStopEndsTheProcessAfterTheHook) {
    // The child has an audio thread of its own, and the threadsafe style re-executes the test
    // binary instead of forking in place.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // "1.5" is `kAudioStopLimit` of 1500 ms printed with one decimal. `[^\n]*\n` takes the rest of
    // the log line. The `$` after the hook's line requires it to be the last output, which rules
    // out "returned".
    EXPECT_EXIT(run_stuck(), ::testing::ExitedWithCode(kAudioStuckExitStatus),
                "the audio thread did not stop within 1.5 s \\(it is running the plug-in's "
                "block\\)[^\n]*\n"
                "stub: pending settings written\n$");
}

// Leaves a mark file when it goes (with its editor, after the audio thread).
struct MarkingPlugin final : QuietPlugin {
    // Set by each test before the run. The plug-in is destroyed when `run_session`'s PluginHost
    // goes.
    static inline std::filesystem::path mark;
    ~MarkingPlugin() override { std::ofstream(mark) << "gone"; }
};

// Asks for a restart from the window loop as the editor does, then runs the
// loop until it is told to end.
int run_restarting(const std::filesystem::path& program, bool& granted) {
    StopRequest stop;
    return run_standalone(info(), factory<MarkingPlugin>(), {"probe", "--backend", "dummy"}, stop,
                          [&](WindowLoopContext& ctx) {
                              // The restart handler records the program and sets the stop request.
                              // That is what ends the wait on the next line and closes the
                              // session.
                              granted = ctx.context->request_restart(program);
                              ctx.stop->requested.wait(false);
                          });
}

std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(StandaloneRunner, ARestartStartsTheProgramWithoutArgumentsOnceTheSessionIsOver) {
    test::TempDir dir;
    MarkingPlugin::mark = dir.path() / "plugin-gone";
    const auto program = dir.path() / "again", started = dir.path() / "started";
    std::ofstream(program) << "#!/bin/sh\n[ -e '" << MarkingPlugin::mark.string()
                           << "' ] && echo \"$#\" > '" << started.string() << "'\n";
    // Gives the owner execute permission so that `start_process` can run the script.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    bool granted = false;
    EXPECT_EQ(run_restarting(program, granted), 0);
    EXPECT_TRUE(granted);
    int status = -1;
    // Waits for any child; this test starts only the script.
    ASSERT_GT(waitpid(-1, &status, 0), 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // "0" means no arguments besides the program name. The file's presence shows the plug-in was
    // destroyed before the script started.
    EXPECT_EQ(read_file(started), "0\n");  // and it ran after the plug-in was gone
}

TEST(StandaloneRunner, ARestartThatCannotStartSaysWhyAndEndsWithItsStatus) {
    test::TempDir dir;
    MarkingPlugin::mark = dir.path() / "plugin-gone";
    const auto program = dir.path() / "missing";
    bool granted = false;
    ::testing::internal::CaptureStderr();
    const int rc = run_restarting(program, granted);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(granted);
    EXPECT_EQ(rc, kRestartFailedExitStatus);
    EXPECT_THAT(err, ::testing::HasSubstr("could not restart: cannot start " + program.string() +
                                          ": No such file or directory"));
    // Even when the start fails, the plug-in is gone before it is tried.
    EXPECT_EQ(read_file(MarkingPlugin::mark), "gone");
}

// Says when it is closed, on which thread.
struct ProbeBackend final : Backend {
    std::promise<std::thread::id>* closed;
    explicit ProbeBackend(std::promise<std::thread::id>* c) : closed(c) {}
    // A promise can be set once, so each ProbeBackend needs its own.
    ~ProbeBackend() override { closed->set_value(std::this_thread::get_id()); }
    float sample_rate() const override { return 48000.0f; }
    std::uint32_t period_size() const override { return 256; }
    Result<Unit, std::string> run(BlockHandler&) override { return Unit{}; }
    void stop() override {}
};

TEST(OpenInTime, AnAnswerInTimeIsTheResult) {
    std::atomic<bool> terminate{false};
    // An error returned within the limit is passed through unchanged.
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

    // Releasing the factory makes it return its backend now. The helper must destroy it within 5
    // s, on a thread other than the test's.
    answer.set_value();
    auto on = closed.get_future();
    ASSERT_EQ(on.wait_for(5s), std::future_status::ready);
    EXPECT_NE(on.get(), std::this_thread::get_id());
}

INSTANTIATE_TEST_SUITE_P(Table, OpenInTimeLate, ::testing::ValuesIn(kLate),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace ostrel::fw
