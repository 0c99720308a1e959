// End to end with a real JACK server: a player client feeds a 1 kHz sine at
// -20 dBFS into Ostrel, a recorder client records Ostrel's outputs, and the
// editor side's ends are read as an editor would.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <numbers>

#include "tests/e2e/live_harness.hpp"
#include "tests/e2e/wait_until.hpp"

extern char** environ;

namespace ostrel::e2e {
namespace {

constexpr float kAmp = 0.1f;  // -20 dBFS
constexpr int kPeriod = 48;   // 1 kHz at 48 kHz

const std::array<float, kPeriod>& sine_table() {
    static const auto kTable = [] {
        std::array<float, kPeriod> a{};
        for (int i = 0; i < kPeriod; ++i)
            a[i] = kAmp * static_cast<float>(std::sin(2.0 * std::numbers::pi * i / kPeriod));
        return a;
    }();
    return kTable;
}

void quiet(const char*) {}

class JackServer {
  public:
    JackServer() {
        jack_set_error_function(&quiet);
        jack_set_info_function(&quiet);
        name_ = "ostrel-e2e-" + std::to_string(getpid());
        setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
        std::vector<std::string> argv_s{"jackd", "-n", name_,   "-r", "-d",
                                        "dummy", "-r", "48000", "-p", "256"};
        std::vector<char*> argv;
        for (auto& a : argv_s) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "jackd", nullptr, nullptr, argv.data(), environ) != 0) pid_ = 0;
        ready_ = pid_ != 0 && wait_until("jackd to take a client", 30s, [] {
                     jack_status_t st;
                     jack_client_t* c = jack_client_open("probe", JackNoStartServer, &st);
                     if (c) jack_client_close(c);
                     return c != nullptr;
                 });
    }
    ~JackServer() {
        if (pid_ == 0) return;
        kill(pid_, SIGTERM);
        int status;
        waitpid(pid_, &status, 0);
    }
    bool ready() const { return ready_; }

  private:
    std::string name_;
    pid_t pid_ = 0;
    bool ready_ = false;
};

// A client with two ports that either plays the sine or records. A
// recorder given `hold_every` holds back every such cycle for two periods,
// past the start of the next, and keeps reading its input meanwhile: each
// sample of that cycle is recorded as the largest the port showed.
class TestClient {
  public:
    TestClient(const char* name, bool player, int hold_every = 0)
        : player_(player), hold_every_(hold_every) {
        jack_status_t st;
        client_ = jack_client_open(name, JackNoStartServer, &st);
        if (client_ == nullptr) return;
        for (int c = 0; c < 2; ++c)
            ports_[c] = jack_port_register(
                client_, (std::string(player ? "out_" : "in_") + std::to_string(c + 1)).c_str(),
                JACK_DEFAULT_AUDIO_TYPE, player ? JackPortIsOutput : JackPortIsInput, 0);
        recorded_.resize(48000 * 6);
        jack_set_process_callback(client_, &TestClient::process, this);
        jack_activate(client_);
    }
    ~TestClient() {
        if (client_ != nullptr) jack_client_close(client_);
    }
    bool ok() const { return client_ != nullptr; }
    std::string port(int c) const { return jack_port_name(ports_[c]); }
    jack_client_t* client() const { return client_; }

    std::atomic<bool> active{false};
    // Recorder: left channel samples since `active` was set.
    std::vector<float> recorded() const {
        return {recorded_.begin(), recorded_.begin() + count_.load()};
    }

  private:
    static int process(jack_nframes_t n, void* self) {
        auto* t = static_cast<TestClient*>(self);
        auto* l = static_cast<float*>(jack_port_get_buffer(t->ports_[0], n));
        auto* r = static_cast<float*>(jack_port_get_buffer(t->ports_[1], n));
        if (t->player_) {
            for (jack_nframes_t i = 0; i < n; ++i, ++t->frame_) {
                const float v = t->active.load() ? sine_table()[t->frame_ % kPeriod] : 0.0f;
                l[i] = r[i] = v;
            }
        } else if (t->active.load()) {
            const std::size_t from = t->count_.load();
            const std::size_t to = std::min(from + n, t->recorded_.size());
            std::copy(l, l + (to - from), t->recorded_.begin() + long(from));
            if (t->hold_every_ > 0 && ++t->cycles_ % t->hold_every_ == 0)
                t->hold(l, from, to, 2.0 * n / jack_get_sample_rate(t->client_));
            (void)r;
            t->count_.store(to);
        }
        return 0;
    }

    // The port's buffer belongs to the client that writes it, which may be
    // at work on it now.
    void hold(const volatile float* in, std::size_t from, std::size_t to, double seconds) {
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until)
            for (std::size_t k = from; k < to; ++k)
                if (std::abs(in[k - from]) > std::abs(recorded_[k])) recorded_[k] = in[k - from];
    }

    bool player_;
    int hold_every_;
    int cycles_ = 0;
    jack_client_t* client_ = nullptr;
    std::array<jack_port_t*, 2> ports_{};
    std::uint64_t frame_ = 0;
    std::vector<float> recorded_;
    std::atomic<std::size_t> count_{0};
};

// Ostrel's client becomes active on the audio thread, shortly after the
// window loop starts.
::testing::AssertionResult connect(jack_client_t* c, const std::string& from,
                                   const std::string& to) {
    return wait_until(
        "a connection from " + from + " to " + to, 30s,
        [&] {
            const int rc = jack_connect(c, from.c_str(), to.c_str());
            return rc == 0 || rc == EEXIST;
        },
        10ms);
}

// The largest left sample drained from the ring, and how many frames.
struct Drained {
    std::size_t frames = 0;
    float peak = 0.0f;
};

Drained drain(LiveRun& r) {
    std::vector<StereoFrame> frames;
    Drained d{r.drain(&frames), 0.0f};
    for (const auto& f : frames) d.peak = std::max(d.peak, std::abs(f[0]));
    return d;
}

// True when `y[from, from + n)` is the sine table read from some phase on,
// sample for sample.
bool is_the_sine(const std::vector<float>& y, std::size_t from, std::size_t n) {
    for (int d = 0; d < kPeriod; ++d) {
        bool all = true;
        for (std::size_t k = from; k < from + n && all; ++k)
            all = y[k] == sine_table()[(k + d) % kPeriod];
        if (all) return true;
    }
    return false;
}

// The share of JACK periods in `y` that carry the sine unchanged. A server
// without realtime scheduling on a busy machine skips a cycle now and then
// (an xrun); such periods are not Ostrel's doing.
double share_of_sine_periods(const std::vector<float>& y) {
    constexpr std::size_t kJackPeriod = 256;
    std::size_t good = 0, total = 0;
    for (std::size_t from = 0; from + kJackPeriod <= y.size(); from += kJackPeriod, ++total)
        good += is_the_sine(y, from, kJackPeriod);
    return total == 0 ? 0.0 : static_cast<double>(good) / total;
}

struct Case {
    const char* name;
    bool mute;
    bool sidechain;
    bool output_is_tone;
    int hold_every;  // the recorder's late cycles, see TestClient
};

const Case kCases[] = {
    {"main input metered and passed through", false, false, true, 0},
    // A late cycle of the reader lets it see the output while Ostrel works
    // on its next block.
    {"monitor_mute silences the output also beside late cycles, meters still read", true, false,
     false, 4},
    {"pre sidechain meters the sidechain ports", false, true, false, 0},
};

class LiveJack : public ::testing::TestWithParam<Case> {
  protected:
    static void SetUpTestSuite() { server_ = new JackServer(); }
    static void TearDownTestSuite() { delete server_; }
    static JackServer* server_;
};
JackServer* LiveJack::server_ = nullptr;

TEST_P(LiveJack, SnapshotsRingAndOutput) {
    const Case& k = GetParam();
    ASSERT_TRUE(server_->ready()) << "jackd did not start";
    test::TempHome home;
    if (k.mute) test::write_text(home.config() / "audio.json", R"({"monitor_mute": true})");
    TestClient player("player", true), recorder("recorder", false, k.hold_every);
    ASSERT_TRUE(player.ok() && recorder.ok());

    MeterSnapshot snap{};
    std::size_t ring_frames = 0;
    float ring_peak = 0.0f;
    const int rc = run_live({"--backend", "jack"}, [&](LiveRun& r) {
        const std::string in = k.sidechain ? "Ostrel:aux1_in_" : "Ostrel:in_";
        for (int ch = 0; ch < 2; ++ch) {
            const std::string n = std::to_string(ch + 1);
            ASSERT_TRUE(connect(player.client(), player.port(ch), in + n));
            ASSERT_TRUE(connect(player.client(), "Ostrel:out_" + n, recorder.port(ch)));
        }
        if (k.sidechain) r.set_param(r.plugin->object().params->analyze, 1.0f);
        player.active.store(true);
        // The measurement starts once the metered input carries the tone, so
        // that it holds the steady tone alone.
        ASSERT_TRUE(wait_until(
            "the tone in the sample ring", 30s, [&] { return drain(r).peak > kAmp / 2; }, 10ms));
        r.editor->reset_request->store(true);
        ASSERT_TRUE(wait_until(
            "the audio thread to take the reset", 30s,
            [&] { return !r.editor->reset_request->load(); }, 10ms));
        r.drain();
        recorder.active.store(true);
        // About 3 s of audio, however long the loaded server takes for it.
        EXPECT_TRUE(wait_until(
            "3 s of frames through the ring", 60s,
            [&] {
                const Drained d = drain(r);
                ring_frames += d.frames;
                ring_peak = std::max(ring_peak, d.peak);
                return ring_frames >= 48000u * 3;
            },
            10ms))
            << "only " << ring_frames << " frames";
        recorder.active.store(false);
        snap = r.snapshot();
    });
    EXPECT_EQ(rc, 0);
    EXPECT_NEAR(snap.integrated, -20.0f, 0.1f);
    EXPECT_NEAR(snap.momentary, -20.0f, 0.1f);
    EXPECT_NEAR(snap.sample_peak_left, -20.0f, 0.2f);
    EXPECT_NEAR(snap.sample_peak_right, -20.0f, 0.2f);
    EXPECT_EQ(snap.channels, 2);
    EXPECT_NEAR(ring_peak, kAmp, 1e-6f);

    const auto out = recorder.recorded();
    ASSERT_GT(out.size(), 48000u * 2);
    if (k.output_is_tone) {
        EXPECT_GT(share_of_sine_periods(out), 0.9) << "the output is the input, sample for sample";
    } else {
        EXPECT_EQ(std::count_if(out.begin(), out.end(), [](float v) { return v != 0.0f; }), 0)
            << "samples that are not silence, of " << out.size();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LiveJack, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

}  // namespace
}  // namespace ostrel::e2e
