// The JACK server going away under a running session: with an editor in a
// window the session runs on and the editor is told why; without one it
// ends. The session then stops and frees its backend; freed memory is
// filled in the sanitizer build, so that a use of the closed client inside
// the library would not pass unseen there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/standalone_runner.hpp"

// Passed to posix_spawnp so jackd inherits this process's environment, including
// JACK_DEFAULT_SERVER set below.
extern char** environ;

// AddressSanitizer reads these defaults at start-up; max_free_fill_size sets how many bytes of
// each freed block it overwrites.
extern "C" const char* __asan_default_options() { return "max_free_fill_size=1048576"; }

namespace ostrel::fw {
namespace {

using namespace std::chrono_literals;

// Polls done every 10 ms until it holds or the limit passes and returns whether it held; done is
// checked before the deadline, so a condition true at the deadline still counts.
bool wait_for(std::chrono::milliseconds limit, const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Swallows JACK library messages so the probe clients below print nothing.
void quiet(const char*) {}

// A dummy-driver server of one name for every case (a killed server's
// registry slot is taken back by the next of its name).
class JackServer {
  public:
    JackServer() {
        jack_set_error_function(&quiet);
        jack_set_info_function(&quiet);
        // Every client opened afterwards in this process, the probes and the backend's, goes to
        // this server by name.
        setenv("JACK_DEFAULT_SERVER", kName, 1);
        std::vector<std::string> args{"jackd", "-n", kName,   "-r", "-d",
                                      "dummy", "-r", "48000", "-p", "256"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t quiet_output;
        posix_spawn_file_actions_init(&quiet_output);
        // jackd's standard output and error go to /dev/null.
        posix_spawn_file_actions_addopen(&quiet_output, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet_output, 2, "/dev/null", O_WRONLY, 0);
        // A failed spawn leaves pid_ at 0, so ready() is false and end() does nothing.
        if (posix_spawnp(&pid_, "jackd", &quiet_output, nullptr, argv.data(), environ) != 0)
            pid_ = 0;
        posix_spawn_file_actions_destroy(&quiet_output);
        // Ready only once a client can really connect; each probe client is closed at once.
        ready_ = pid_ != 0 && wait_for(30s, [] {
                     jack_status_t st;
                     jack_client_t* c = jack_client_open("probe", JackNoStartServer, &st);
                     if (c) jack_client_close(c);
                     return c != nullptr;
                 });
    }
    ~JackServer() { end(SIGKILL); }
    bool ready() const { return ready_; }
    // waitpid reaps the child, so the server is gone when end returns; resetting pid_ makes the
    // destructor's SIGKILL do nothing after an explicit end.
    void end(int signal) {
        if (pid_ == 0) return;
        kill(pid_, signal);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

  private:
    static constexpr const char* kName = "ostrel-framework-jack";
    pid_t pid_ = 0;
    bool ready_ = false;
};

struct NoWindowEditor final : Editor {
    std::unique_ptr<EditorHandle> open(ParentWindow, std::shared_ptr<GuiContext>) override {
        // No handle: the editor exists but opens no window.
        return nullptr;
    }
    std::pair<std::uint32_t, std::uint32_t> size() override { return {100, 100}; }
    bool set_scale(float) override { return true; }
    void parameter_changed(const std::string&, float) override {}
    void modulation_changed(const std::string&, float) override {}
    void all_parameters_changed() override {}
    bool request_size(std::uint32_t, std::uint32_t) override { return false; }
    SizeHints size_hints() override { return {}; }
};

// Counts its blocks; has an editor when asked to.
struct CountingPlugin final : Plugin {
    // Static and atomic because the audio thread increments it while the test body reads it.
    static inline std::atomic<int> blocks{0};
    bool with_editor = false;
    std::shared_ptr<Params> params() const override { return nullptr; }
    std::unique_ptr<Editor> create_editor(TaskExecutor&) override {
        return with_editor ? std::make_unique<NoWindowEditor>() : nullptr;
    }
    bool initialize(const AudioIoLayout&, const BufferConfig&) override { return true; }
    void reset() override {}
    ProcessStatus process(ChannelSpans, std::span<const ChannelSpans>,
                          const ProcessContext&) override {
        blocks.fetch_add(1);
        return ProcessStatus::Normal;
    }
};

struct Case {
    const char* name;
    int signal;
    bool editor;
    // The return code run_standalone is expected to give.
    int status;
};

const Case kCases[] = {
    {"killed_with_an_editor", SIGKILL, true, 0},
    {"terminated_with_an_editor", SIGTERM, true, 0},
    {"killed_without_an_editor", SIGKILL, false, 1},
    {"terminated_without_an_editor", SIGTERM, false, 1},
};

class ServerGone : public ::testing::TestWithParam<Case> {};

TEST_P(ServerGone, AnEditorIsToldAndRunsOnWithoutOneTheSessionEnds) {
    const Case& k = GetParam();
    JackServer server;
    ASSERT_TRUE(server.ready()) << "jackd did not start";
    PluginInfo info;
    info.name = "Probe";
    info.audio_io_layouts = {{2, 2, {}, {}}};
    // Reset because the counter is shared by every case run in this process.
    CountingPlugin::blocks = 0;
    std::optional<std::string> told;
    bool ran = false, stopped_by_session = false;
    StopRequest stop;
    const int rc = run_standalone(
        info,
        [&] {
            auto p = std::make_unique<CountingPlugin>();
            p->with_editor = k.editor;
            return p;
        },
        {"probe", "--backend", "jack"}, stop,
        [&](WindowLoopContext& ctx) {
            // More than 10 blocks shows the server's process thread is driving the plugin before
            // the kill.
            ran = wait_for(30s, [] { return CountingPlugin::blocks.load() > 10; });
            server.end(k.signal);
            if (k.editor) {
                // Polls until audio_stopped reports a reason, then checks whether the session had
                // already requested a stop.
                wait_for(30s, [&] { return (told = ctx.context->audio_stopped()).has_value(); });
                stopped_by_session = stop.stopping();
            } else {
                // Without an editor the session itself must request the stop within the limit.
                stopped_by_session = wait_for(30s, [&] { return stop.stopping(); });
            }
        });
    EXPECT_TRUE(ran) << "no blocks came";
    EXPECT_EQ(rc, k.status);
    if (k.editor) {
        EXPECT_EQ(told, std::string("the JACK server stopped"));
        EXPECT_FALSE(stopped_by_session);
    } else {
        EXPECT_TRUE(stopped_by_session);
    }
}

// Each instantiated test is named by its case's name field.
INSTANTIATE_TEST_SUITE_P(Table, ServerGone, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::fw
