#include "framework/standalone_runner.hpp"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <future>
#include <thread>

#include "framework/logger.hpp"
#include "framework/open_backend.hpp"
#include "framework/standalone_options.hpp"

namespace ostrel::fw {
namespace {

const auto& log() {
    static const auto kLogger = log_target("standalone");
    return kLogger;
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

// Turns SIGINT and SIGTERM into the terminate flag, from before the backend
// is opened until the runner returns.
class SignalWatcher {
  public:
    SignalWatcher(const SignalMask& mask, std::atomic<bool>& terminate)
        : thread_([&mask, &terminate] {
              int sig = 0;
              sigwait(&mask.set(), &sig);
              request_termination(terminate);
          }) {}
    ~SignalWatcher() {
        pthread_kill(thread_.native_handle(), SIGTERM);
        thread_.join();
    }

  private:
    std::thread thread_;
};

// The audio thread cannot be joined or left behind: it uses the backend and
// the plug-in, which returning would free. So the process ends here.
[[noreturn]] void end_without_audio_thread(const Backend& audio,
                                           const ForcedExitHook& before_forced_exit) {
    log()->error(
        "the audio thread did not stop within {:.1f} s (it is {}); ending the process without it",
        kAudioStopLimit.count() / 1000.0, audio.activity());
    if (before_forced_exit) before_forced_exit();
    log()->flush();
    std::fflush(nullptr);
    _exit(kAudioStuckExitStatus);
}

}  // namespace

int run_standalone(const PluginInfo& info, const PluginFactory& make_plugin,
                   const std::vector<std::string>& args, const WindowLoop& window_loop,
                   const ForcedExitHook& before_forced_exit) {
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
    std::atomic<bool> terminate{false};
    SignalWatcher watcher(mask, terminate);
    auto backend = open_backend(info.name, options, layout, terminate);
    if (terminate.load()) {
        log()->info("stopped while the audio backend was starting");
        return 0;
    }
    if (!backend) {
        log()->error("could not start the audio backend: {}", backend.error());
        return 1;
    }
    Backend& audio = *backend.value();
    // Device blocks longer than the plug-in's limit are split.
    PluginHost host(make_plugin(), layout);
    host.initialize(audio.sample_rate());

    std::atomic<bool> audio_failed{false};
    std::promise<void> audio_done;
    std::future<void> audio_ended = audio_done.get_future();
    std::thread audio_thread([&] {
        if (!audio.run(host)) {
            audio_failed.store(true);
            request_termination(terminate);
        }
        audio_done.set_value();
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
    if (audio_ended.wait_for(kAudioStopLimit) != std::future_status::ready)
        end_without_audio_thread(audio, before_forced_exit);
    audio_thread.join();
    return audio_failed.load() ? 1 : window_status;
}

}  // namespace ostrel::fw
