// ostrel_test_jack_tone: a JACK client that plays the same sine (or pink
// noise) on its two outputs "out_1" and "out_2", for the tests and
// benchmarks that feed the real program. It waits for the server, writes "ready" to standard error
// once its ports are active and runs until SIGINT or SIGTERM; SIGUSR1
// switches it to the second level. The phase runs on across the switch.
// With "--noise pink" the levels are the noise's RMS and --freq is unused.
//
//   ostrel_test_jack_tone --server NAME [--name tone] [--freq 1000]
//                         [--noise pink] [--level-db -20] [--usr1-level-db -9]
//                         [--wait-seconds 10]
#include <jack/jack.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "tests/e2e/jack_test_client.hpp"

namespace {

struct ToneOptions {
    std::string server;
    std::string name = "tone";
    double freq = 1000.0;
    bool pink = false;
    double level_db = -20.0;
    double usr1_level_db = -9.0;
    double wait_seconds = 10.0;
};

// White noise from a fixed-seed xorshift through a -3 dB per octave filter
// (Paul Kellet's refined sum of one-pole sections), scaled to an RMS of 1.
struct PinkNoise {
    std::uint32_t state = 0x9e3779b9u;
    std::array<double, 7> b{};
    double scale = 1.0;
};

double white(PinkNoise& p) {
    p.state ^= p.state << 13;
    p.state ^= p.state >> 17;
    p.state ^= p.state << 5;
    return p.state / 2147483648.0 - 1.0;
}

double pink_raw(PinkNoise& p) {
    const double w = white(p);
    auto& b = p.b;
    b[0] = 0.99886 * b[0] + w * 0.0555179;
    b[1] = 0.99332 * b[1] + w * 0.0750759;
    b[2] = 0.96900 * b[2] + w * 0.1538520;
    b[3] = 0.86650 * b[3] + w * 0.3104856;
    b[4] = 0.55000 * b[4] + w * 0.5329522;
    b[5] = -0.7616 * b[5] - w * 0.0168980;
    const double out = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362;
    b[6] = w * 0.115926;
    return out;
}

// The RMS measured over a run of the same generator; the state then starts
// again from where the run left it.
PinkNoise pink_noise_new() {
    PinkNoise p;
    constexpr int kCalibrationFrames = 1 << 20;
    double sum = 0;
    for (int i = 0; i < kCalibrationFrames; ++i) {
        const double v = pink_raw(p);
        sum += v * v;
    }
    p.scale = 1.0 / std::sqrt(sum / kCalibrationFrames);
    return p;
}

struct Tone {
    std::atomic<float> amplitude{0.0f};
    double phase = 0.0;      // cycles, in [0, 1)
    double increment = 0.0;  // cycles per frame
    bool pink = false;
    PinkNoise noise;
    ostrel::e2e::JackStereoPorts out{};
};

float next_sample(Tone& t) {
    if (t.pink) return static_cast<float>(pink_raw(t.noise) * t.noise.scale);
    const float v = static_cast<float>(std::sin(2.0 * std::numbers::pi * t.phase));
    t.phase += t.increment;
    if (t.phase >= 1.0) t.phase -= 1.0;
    return v;
}

volatile sig_atomic_t g_stop = 0;
volatile sig_atomic_t g_switch = 0;

void on_stop(int) { g_stop = 1; }
void on_switch(int) { g_switch = 1; }

float amplitude_of(double db) { return static_cast<float>(std::pow(10.0, db / 20.0)); }

int process(jack_nframes_t n, void* arg) {
    auto* t = static_cast<Tone*>(arg);
    auto* l = static_cast<float*>(jack_port_get_buffer(t->out[0], n));
    auto* r = static_cast<float*>(jack_port_get_buffer(t->out[1], n));
    const float a = t->amplitude.load(std::memory_order_relaxed);
    for (jack_nframes_t i = 0; i < n; ++i) l[i] = r[i] = a * next_sample(*t);
    return 0;
}

std::optional<ToneOptions> parse(int argc, char** argv) {
    ToneOptions o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view key = argv[i];
        const char* value = argv[i + 1];
        if (key == "--server")
            o.server = value;
        else if (key == "--name")
            o.name = value;
        else if (key == "--freq")
            o.freq = std::atof(value);
        else if (key == "--noise" && std::string_view(value) == "pink")
            o.pink = true;
        else if (key == "--level-db")
            o.level_db = std::atof(value);
        else if (key == "--usr1-level-db")
            o.usr1_level_db = std::atof(value);
        else if (key == "--wait-seconds")
            o.wait_seconds = std::atof(value);
        else
            return std::nullopt;
    }
    if (argc % 2 == 0 || o.server.empty() || !(o.freq > 0)) return std::nullopt;
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<ToneOptions> options = parse(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: %s --server NAME [--name tone] [--freq HZ] [--noise pink] "
                     "[--level-db DB] [--usr1-level-db DB] [--wait-seconds S]\n",
                     argv[0]);
        return 2;
    }
    signal(SIGINT, on_stop);
    signal(SIGTERM, on_stop);
    signal(SIGUSR1, on_switch);

    jack_client_t* client = ostrel::e2e::jack_test_client_open(
        options->name, options->server, std::chrono::duration<double>(options->wait_seconds));
    if (!client) {
        std::fprintf(stderr, "no JACK server \"%s\"\n", options->server.c_str());
        return 1;
    }
    Tone tone;
    tone.amplitude = amplitude_of(options->level_db);
    tone.increment = options->freq / jack_get_sample_rate(client);
    tone.pink = options->pink;
    if (tone.pink) tone.noise = pink_noise_new();
    if (!ostrel::e2e::jack_test_client_start(client, {"out_1", "out_2"}, JackPortIsOutput, process,
                                             &tone, tone.out))
        return 1;
    while (!g_stop) {
        if (g_switch) {
            g_switch = 0;
            tone.amplitude = amplitude_of(options->usr1_level_db);
            std::fprintf(stderr, "level %g dB\n", options->usr1_level_db);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    jack_client_close(client);
    return 0;
}
