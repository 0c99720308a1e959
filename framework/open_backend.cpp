/*
 * Opens the audio backend the options choose, announcing each start-up step through StopRequest so
 * a stop can say what was pending. JACK and ALSA opens run under open_in_time with
 * kBackendOpenLimit and the stop flag, while the dummy backend is built directly. Automatic tries
 * JACK, then ALSA, then the dummy backend.
 */
#include "framework/open_backend.hpp"

#include "framework/alsa_backend.hpp"
#include "framework/dummy_backend.hpp"
#include "framework/jack_backend.hpp"
#include "framework/logger.hpp"

namespace ostrel::fw {
namespace {

const auto& log() {
    static const auto kLogger = log_target("standalone");
    return kLogger;
}

// Tells what start-up waits for, so that a stop can name it.
void enter(StopRequest& stop, const char* what) {
    stop.enter(what);
    log()->info("{}", what);
}

// The openers own copies: a helper that is given up on may run on.
BackendResult open_jack(const std::string& client_name, const StandaloneOptions& o,
                        const AudioIoLayout& layout, StopRequest& stop) {
    enter(stop, "connecting to the JACK server");
    return open_in_time(
        [client_name, o, layout] { return JackBackend::open(client_name, o, layout); },
        kBackendOpenLimit, stop.requested, "the JACK server");
}

BackendResult open_alsa(const StandaloneOptions& o, const AudioIoLayout& layout,
                        StopRequest& stop) {
    enter(stop, "opening the ALSA device");
    return open_in_time(
        [o, layout]() -> BackendResult {
            auto host = open_default_host();
            if (!host) return Err{host.error()};
            return AlsaBackend::open(o, layout, *host.value());
        },
        kBackendOpenLimit, stop.requested, "the ALSA device");
}

BackendResult open_dummy(const StandaloneOptions& o, const AudioIoLayout& layout,
                         StopRequest& stop) {
    // Built directly with no time limit, and entered without a log line.
    stop.enter("starting the dummy backend");
    return std::unique_ptr<Backend>(std::make_unique<DummyBackend>(o, layout));
}

}  // namespace

BackendResult open_backend(const std::string& client_name, const StandaloneOptions& o,
                           const AudioIoLayout& layout, StopRequest& stop) {
    switch (o.backend) {
        case BackendChoice::Jack:
            return open_jack(client_name, o, layout, stop);
        case BackendChoice::Alsa:
            return open_alsa(o, layout, stop);
        case BackendChoice::Dummy:
            return open_dummy(o, layout, stop);
        case BackendChoice::Automatic:
            break;
    }
    // Automatic order: JACK, then ALSA, then dummy; each failure is logged with its reason before
    // the next is tried.
    auto jack = open_jack(client_name, o, layout, stop);
    // A stop during an attempt returns that attempt's result at once instead of trying the next
    // backend.
    if (jack || stop.stopping()) return jack;
    log()->info("JACK is not available ({}), trying ALSA", jack.error());
    auto alsa = open_alsa(o, layout, stop);
    if (alsa || stop.stopping()) return alsa;
    log()->info("ALSA is not available ({}), using the dummy backend", alsa.error());
    return open_dummy(o, layout, stop);
}

}  // namespace ostrel::fw
