#include "framework/standalone_runner.hpp"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

#include "framework/logger.hpp"
#include "framework/open_backend.hpp"
#include "framework/standalone_options.hpp"
#include "framework/start_process.hpp"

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

// Where the editor's restart request waits until the session has ended.
class RestartSlot {
  public:
    void set(const std::filesystem::path& program) {
        std::lock_guard lock(mutex_);
        program_ = program;
    }
    std::optional<std::filesystem::path> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(program_, std::nullopt);
    }

  private:
    std::mutex mutex_;
    std::optional<std::filesystem::path> program_;
};

struct Session {
    const PluginInfo& info;
    const PluginFactory& make_plugin;
    const StandaloneOptions& options;
    const AudioIoLayout& layout;
    const WindowLoop& window_loop;
    const ForcedExitHook& before_forced_exit;
};

// From opening the backend until the audio thread has stopped; everything
// it made is gone when it returns, the editor and the device included.
int run_session(const Session& s, RestartSlot& restart) {
    SignalMask mask;
    std::atomic<bool> terminate{false};
    SignalWatcher watcher(mask, terminate);
    auto backend = open_backend(s.info.name, s.options, s.layout, terminate);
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
    PluginHost host(s.make_plugin(), s.layout);
    host.initialize(audio.sample_rate());
    host.set_restart_handler([&restart, &terminate](const std::filesystem::path& program) {
        restart.set(program);
        request_termination(terminate);
        return true;
    });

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
    if (s.window_loop) {
        WindowLoopContext ctx{host.editor(),       host.gui_context(), s.info.name,
                              s.options.dpi_scale, &terminate,         &host};
        s.window_loop(ctx);
        window_status = ctx.exit_status;
    } else {
        terminate.wait(false);
    }
    host.set_restart_handler(nullptr);

    audio.stop();
    if (audio_ended.wait_for(kAudioStopLimit) != std::future_status::ready)
        end_without_audio_thread(audio, s.before_forced_exit);
    audio_thread.join();
    return audio_failed.load() ? 1 : window_status;
}

// Starts `program` in this process's place; the exit status this process
// ends with.
int start_again(const std::filesystem::path& program, const std::string& name) {
    auto started = start_process(program, {name});
    if (!started) {
        log()->error("could not restart: {}", started.error());
        return kRestartFailedExitStatus;
    }
    log()->info("restarted as process {}", started.value());
    return 0;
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
    RestartSlot restart;
    const int status =
        run_session({info, make_plugin, options, layout, window_loop, before_forced_exit}, restart);
    if (const auto program = restart.take()) return start_again(*program, args.at(0));
    return status;
}

}  // namespace ostrel::fw
