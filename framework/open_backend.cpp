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

// The openers own copies: a helper that is given up on may run on.
BackendResult open_jack(const std::string& client_name, const StandaloneOptions& o,
                        const AudioIoLayout& layout, const std::atomic<bool>& terminate) {
    return open_in_time(
        [client_name, o, layout] { return JackBackend::open(client_name, o, layout); },
        kBackendOpenLimit, terminate, "the JACK server");
}

BackendResult open_alsa(const StandaloneOptions& o, const AudioIoLayout& layout,
                        const std::atomic<bool>& terminate) {
    return open_in_time(
        [o, layout]() -> BackendResult {
            auto host = open_default_host();
            if (!host) return Err{host.error()};
            return AlsaBackend::open(o, layout, *host.value());
        },
        kBackendOpenLimit, terminate, "the ALSA device");
}

BackendResult open_dummy(const StandaloneOptions& o, const AudioIoLayout& layout) {
    return std::unique_ptr<Backend>(std::make_unique<DummyBackend>(o, layout));
}

}  // namespace

BackendResult open_backend(const std::string& client_name, const StandaloneOptions& o,
                           const AudioIoLayout& layout, const std::atomic<bool>& terminate) {
    switch (o.backend) {
        case BackendChoice::Jack:
            return open_jack(client_name, o, layout, terminate);
        case BackendChoice::Alsa:
            return open_alsa(o, layout, terminate);
        case BackendChoice::Dummy:
            return open_dummy(o, layout);
        case BackendChoice::Automatic:
            break;
    }
    auto jack = open_jack(client_name, o, layout, terminate);
    if (jack || terminate.load()) return jack;
    log()->info("JACK is not available ({}), trying ALSA", jack.error());
    auto alsa = open_alsa(o, layout, terminate);
    if (alsa || terminate.load()) return alsa;
    log()->info("ALSA is not available ({}), using the dummy backend", alsa.error());
    return open_dummy(o, layout);
}

}  // namespace ostrel::fw
