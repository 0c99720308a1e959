#include "framework/standalone_runner.hpp"

#include <pthread.h>
#include <signal.h>

#include <thread>

#include "framework/alsa_backend.hpp"
#include "framework/dummy_backend.hpp"
#include "framework/jack_backend.hpp"
#include "framework/logger.hpp"
#include "framework/standalone_options.hpp"

namespace ostrel::fw {
namespace {

const auto& log() {
    static const auto l = log_target("standalone");
    return l;
}

Result<std::unique_ptr<Backend>, std::string> open_alsa(const StandaloneOptions& o,
                                                        const AudioIoLayout& layout) {
    auto host = open_default_host();
    if (!host) return Err{host.error()};
    return AlsaBackend::open(o, layout, *host.value());
}

Result<std::unique_ptr<Backend>, std::string> open_backend(const PluginInfo& info,
                                                           const StandaloneOptions& o,
                                                           const AudioIoLayout& layout) {
    switch (o.backend) {
        case BackendChoice::jack:
            return JackBackend::open(info.name, o, layout);
        case BackendChoice::alsa:
            return open_alsa(o, layout);
        case BackendChoice::dummy:
            return std::unique_ptr<Backend>(std::make_unique<DummyBackend>(o, layout));
        case BackendChoice::automatic:
            break;
    }
    auto jack = JackBackend::open(info.name, o, layout);
    if (jack) return jack;
    log()->info("JACK is not available ({}), trying ALSA", jack.error());
    auto alsa = open_alsa(o, layout);
    if (alsa) return alsa;
    log()->info("ALSA is not available ({}), using the dummy backend", alsa.error());
    return std::unique_ptr<Backend>(std::make_unique<DummyBackend>(o, layout));
}

// Blocks SIGINT and SIGTERM for the threads started from here on and
// restores the previous mask when done.
class SignalMask {
  public:
    SignalMask() {
        sigemptyset(&set_);
        sigaddset(&set_, SIGINT);
        sigaddset(&set_, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &set_, &previous_);
    }
    ~SignalMask() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    const sigset_t& set() const { return set_; }

  private:
    sigset_t set_{};
    sigset_t previous_{};
};

void request_termination(std::atomic<bool>& terminate) {
    terminate.store(true);
    terminate.notify_all();
}

}  // namespace

int run_standalone(const PluginInfo& info, const PluginFactory& make_plugin,
                   const std::vector<std::string>& args, const WindowLoop& window_loop) {
    const ParsedOptions parsed = parse_standalone_options(args, info.name);
    if (!parsed.options) return parsed.exit_status;
    const StandaloneOptions& options = *parsed.options;
    if (options.audio_layout > info.audio_io_layouts.size()) {
        log()->error("there is no audio layout {}; the plug-in has {}", options.audio_layout,
                     info.audio_io_layouts.size());
        return 1;
    }
    const AudioIoLayout& layout = info.audio_io_layouts[options.audio_layout - 1];

    SignalMask mask;
    auto backend = open_backend(info, options, layout);
    if (!backend) {
        log()->error("could not start the audio backend: {}", backend.error());
        return 1;
    }
    Backend& audio = *backend.value();
    // Device blocks longer than the plug-in's limit are split.
    PluginHost host(make_plugin(), layout);
    host.initialize(audio.sample_rate());

    std::atomic<bool> terminate{false};
    std::atomic<bool> audio_failed{false};
    std::thread watcher([&] {
        int sig = 0;
        sigwait(&mask.set(), &sig);
        request_termination(terminate);
    });
    std::thread audio_thread([&] {
        if (!audio.run(host)) {
            audio_failed.store(true);
            request_termination(terminate);
        }
    });

    int window_status = 0;
    if (window_loop) {
        WindowLoopContext ctx{host.editor(),     host.gui_context(), info.name,
                              options.dpi_scale, &terminate,         &host};
        window_loop(ctx);
        window_status = ctx.exit_status;
    } else {
        terminate.wait(false);
    }

    audio.stop();
    audio_thread.join();
    pthread_kill(watcher.native_handle(), SIGTERM);
    watcher.join();
    return audio_failed.load() ? 1 : window_status;
}

}  // namespace ostrel::fw
