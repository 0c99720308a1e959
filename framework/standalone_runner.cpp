#include "framework/standalone_runner.hpp"

#include <future>
#include <mutex>
#include <thread>
#include <utility>

#include "framework/end_process.hpp"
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

// The audio thread cannot be joined or left behind: it uses the backend and
// the plug-in, which returning would free. So the process ends here.
[[noreturn]] void end_without_audio_thread(const Backend& audio,
                                           const ForcedExitHook& before_forced_exit) {
    log()->error(
        "the audio thread did not stop within {:.1f} s (it is {}); ending the process without it",
        kAudioStopLimit.count() / 1000.0, audio.activity());
    if (before_forced_exit) before_forced_exit();
    end_process(kAudioStuckExitStatus);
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
    StopRequest& stop;
};

// From opening the backend until the audio thread has stopped; everything
// it made is gone when it returns, the editor and the device included.
int run_session(const Session& s, RestartSlot& restart) {
    StopRequest& stop = s.stop;
    auto backend = open_backend(s.info.name, s.options, s.layout, stop);
    if (stop.stopping()) return 0;
    if (!backend) {
        log()->error("could not start the audio backend: {}", backend.error());
        return 1;
    }
    Backend& audio = *backend.value();
    stop.enter("starting the plug-in");
    // Device blocks longer than the plug-in's limit are split.
    PluginHost host(s.make_plugin(), s.layout);
    if (!host.initialize(audio.sample_rate())) {
        log()->error("the plug-in cannot run at {} Hz", audio.sample_rate());
        return 1;
    }
    host.set_restart_handler([&restart, &stop](const std::filesystem::path& program) {
        restart.set(program);
        stop.request();
        return true;
    });

    // An editor in a window says why the audio ended and runs on, so that
    // nothing of the user's is lost; without one the session ends.
    const bool editor_tells = s.window_loop && host.editor() != nullptr;
    std::atomic<bool> audio_failed{false};
    std::promise<void> audio_done;
    std::future<void> audio_ended = audio_done.get_future();
    std::thread audio_thread([&] {
        if (auto ran = audio.run(host); !ran) {
            log()->error("{}; audio is off", ran.error());
            if (editor_tells) {
                host.report_audio_stopped(std::move(ran).error());
            } else {
                audio_failed.store(true);
                stop.request();
            }
        }
        audio_done.set_value();
    });

    int window_status = 0;
    if (s.window_loop) {
        WindowLoopContext ctx{
            host.editor(), host.gui_context(),  s.info.name, s.options.dpi_scale, &stop,
            &host,         s.before_forced_exit};
        s.window_loop(ctx);
        window_status = ctx.exit_status;
    } else {
        stop.enter("running");
        stop.requested.wait(false);
    }
    stop.enter("stopping");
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
                   const std::vector<std::string>& args, StopRequest& stop,
                   const WindowLoop& window_loop, const ForcedExitHook& before_forced_exit) {
    const ParsedOptions parsed = parse_standalone_options(args, info.name, info.version);
    if (!parsed.options) return parsed.exit_status;
    const StandaloneOptions& options = *parsed.options;
    if (options.audio_layout > info.audio_io_layouts.size()) {
        log()->error("there is no audio layout {}; the plug-in has {}", options.audio_layout,
                     info.audio_io_layouts.size());
        return 1;
    }
    const AudioIoLayout& layout = info.audio_io_layouts[options.audio_layout - 1];
    RestartSlot restart;
    const int status = run_session(
        {info, make_plugin, options, layout, window_loop, before_forced_exit, stop}, restart);
    if (const auto program = restart.take()) return start_again(*program, args.at(0));
    return status;
}

}  // namespace ostrel::fw
