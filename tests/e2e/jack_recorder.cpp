// ostrel_test_jack_recorder: a JACK client with two inputs "in_1" and "in_2"
// that writes what arrives as interleaved 32-bit floats (left, right) to a
// file, for the tests that check what the real program plays. It waits for
// the server, writes "ready" to standard error once its ports are active and
// runs until SIGINT or SIGTERM.
//
//   ostrel_test_jack_recorder --server NAME --out FILE [--name recorder]
#include <jack/jack.h>
#include <jack/ringbuffer.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>

#include "tests/e2e/jack_test_client.hpp"

namespace {

// About 10 s of stereo frames at 48 kHz between two drains.
constexpr std::size_t kRingBytes = 1 << 22;

struct Recorder {
    ostrel::e2e::JackStereoPorts in{};
    jack_ringbuffer_t* ring = nullptr;
};

volatile sig_atomic_t g_stop = 0;
void on_stop(int) { g_stop = 1; }

int process(jack_nframes_t n, void* arg) {
    auto* r = static_cast<Recorder*>(arg);
    const auto* l = static_cast<const float*>(jack_port_get_buffer(r->in[0], n));
    const auto* rr = static_cast<const float*>(jack_port_get_buffer(r->in[1], n));
    for (jack_nframes_t i = 0; i < n; ++i) {
        const float frame[2] = {l[i], rr[i]};
        if (jack_ringbuffer_write_space(r->ring) < sizeof frame) break;
        jack_ringbuffer_write(r->ring, reinterpret_cast<const char*>(frame), sizeof frame);
    }
    return 0;
}

void drain(jack_ringbuffer_t* ring, std::FILE* out) {
    static char chunk[1 << 16];
    while (const std::size_t n = jack_ringbuffer_read(ring, chunk, sizeof chunk))
        std::fwrite(chunk, 1, n, out);
    std::fflush(out);
}

}  // namespace

int main(int argc, char** argv) {
    std::string server, out_path, name = "recorder";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view key = argv[i];
        if (key == "--server")
            server = argv[i + 1];
        else if (key == "--out")
            out_path = argv[i + 1];
        else if (key == "--name")
            name = argv[i + 1];
    }
    if (server.empty() || out_path.empty() || argc % 2 == 0) {
        std::fprintf(stderr, "usage: %s --server NAME --out FILE [--name recorder]\n", argv[0]);
        return 2;
    }
    signal(SIGINT, on_stop);
    signal(SIGTERM, on_stop);
    std::FILE* out = std::fopen(out_path.c_str(), "wb");
    jack_client_t* client =
        out ? ostrel::e2e::jack_test_client_open(name, server, std::chrono::seconds(10)) : nullptr;
    if (!client) {
        std::fprintf(stderr, "no JACK server \"%s\" or no output file\n", server.c_str());
        return 1;
    }
    Recorder rec;
    rec.ring = jack_ringbuffer_create(kRingBytes);
    if (!ostrel::e2e::jack_test_client_start(client, {"in_1", "in_2"}, JackPortIsInput, process,
                                             &rec, rec.in))
        return 1;
    while (!g_stop) {
        drain(rec.ring, out);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    jack_client_close(client);
    drain(rec.ring, out);
    std::fclose(out);
    jack_ringbuffer_free(rec.ring);
    return 0;
}
