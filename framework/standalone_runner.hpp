#pragma once
// The standalone host: parses the command line, picks the audio backend,
// builds the plug-in and its editor, runs the audio thread and, on the main
// thread, the window loop; when that returns (a stop request asks it to;
// without a loop the request ends the wait) it stops the audio and returns. The editor may ask for
// a restart through its host context: the session then ends the same way, and the program it named
// is started in this process's place.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/editor.hpp"
#include "framework/plugin.hpp"
#include "framework/plugin_host.hpp"
#include "framework/stop_request.hpp"

namespace ostrel::fw {

// Called just before the process is ended without closing the editor:
// writes what must not be lost. On the main thread when the audio thread did
// not stop in time; when the X display is lost, on the thread that met the
// loss (the main thread inside an Xlib handler, or the window's watcher).
using ForcedExitHook = std::function<void()>;

// What the window loop gets; valid until it returns.
struct WindowLoopContext {
    // The plug-in's editor, or null when it has none.
    Editor* editor = nullptr;
    // The host context to hand to `Editor::open`.
    std::shared_ptr<GuiContext> context;
    // The plug-in's name: the top-level window's title.
    std::string title;
    // --dpi-scale, when given: a fixed scale factor instead of the system's.
    std::optional<float> dpi_scale;
    // Set when the program is asked to stop; the loop should then return.
    // The loop names its start-up steps in it, and stops at the next one once
    // it is set.
    StopRequest* stop = nullptr;
    // The hosted plug-in, for the window code's resize handler and for
    // in-process tests.
    PluginHost* host = nullptr;
    // For a loop that must end the process itself.
    ForcedExitHook before_forced_exit;
    // The loop sets a non-zero exit status when it could show no window.
    int exit_status = 0;
};

// Runs on the main thread and returns when the window is gone.
using WindowLoop = std::function<void(WindowLoopContext&)>;

using PluginFactory = std::function<std::unique_ptr<Plugin>()>;

// How long stopping the audio thread may take once the window is gone.
inline constexpr std::chrono::milliseconds kAudioStopLimit{1500};

// The exit status when the audio thread did not stop in time.
inline constexpr int kAudioStuckExitStatus = 3;

// The exit status when a restart was asked for and the program could not be
// started again.
inline constexpr int kRestartFailedExitStatus = 4;

// `args` holds the program name first. `stop` is the request that the
// caller's signal watcher sets; the session also sets it itself for a
// restart, or when the audio stream ends by itself and there is no editor
// to say so. With an editor the window stays and the editor is told
// (GuiContext::audio_stopped). Returns the process's exit status:
// 0 after a normal run (also when the stop came before the audio started,
// and when the editor was told that the audio stopped), non-zero when the
// command line or the audio backend failed.
// After a restart request it returns once the session is over and the
// requested program runs (started with `args`' program name alone, every
// descriptor above the standard streams closed): 0, or
// kRestartFailedExitStatus with the reason logged when it could not start.
// When the audio thread does not stop within `kAudioStopLimit` (a device
// or server that stopped answering), it logs what the thread is doing,
// calls `before_forced_exit` and ends the process with
// `kAudioStuckExitStatus` instead of returning.
int run_standalone(const PluginInfo& info, const PluginFactory& make_plugin,
                   const std::vector<std::string>& args, StopRequest& stop,
                   const WindowLoop& window_loop = {},
                   const ForcedExitHook& before_forced_exit = {});

}  // namespace ostrel::fw
