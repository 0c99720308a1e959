#include "standalone/standalone_main.hpp"

#include <cstdio>

#include "framework/signal_watcher.hpp"
#include "framework/standalone_options.hpp"
#include "ostrel-core/audio_prefs.hpp"
#include "ostrel-plugin/descriptor.hpp"
#include "ostrel-plugin/settings_log.hpp"
#include "ostrel-plugin/standalone_mode.hpp"
#include "standalone/standalone_args.hpp"

namespace ostrel {

int standalone_run(std::vector<std::string> args, const OstrelPluginFactory& make_plugin,
                   const fw::WindowLoop& window_loop) {
    // The help, the version and a refused option answer at once: before the
    // settings, the audio devices or ALSA's configuration are read.
    const fw::PluginInfo info = plugin_info();
    if (const auto early = fw::parse_standalone_options(args, info.name, info.version);
        !early.options)
        return early.exit_status;
    standalone_mode = true;
    route_settings_problems_to_logger();
    fw::StopRequest stop;
    const fw::SignalWatcher watcher(stop);
    stop.enter("loading the settings");
    const AudioPrefs prefs = load_audio_prefs();
    if (stop.stopping()) return 0;
    stop.enter("looking up the audio devices");
    auto full = standalone_args(std::move(args), prefs, fw::open_default_host);
    if (stop.stopping()) return 0;
    if (!full) {
        // Not fmt::print, which throws when standard error is a closed pipe.
        std::fprintf(stderr, "%s\n", full.error().c_str());
        return kExitNoAudioHost;
    }
    OstrelPlugin* plugin = nullptr;
    const fw::PluginFactory factory = [&]() -> std::unique_ptr<fw::Plugin> {
        auto made = make_plugin();
        plugin = made.get();
        return made;
    };
    // A forced exit never drops the plug-in, so its editor may still hold a
    // change that is not on disk.
    const fw::ForcedExitHook before_forced_exit = [&] {
        if (plugin) plugin->write_pending_defaults();
    };
    return fw::run_standalone(info, factory, full.value(), stop, window_loop, before_forced_exit);
}

int standalone_main(int argc, char** argv, const fw::WindowLoop& window_loop) {
    return standalone_run(
        std::vector<std::string>(argv, argv + argc),
        [] { return std::make_unique<OstrelPlugin>(); }, window_loop);
}

}  // namespace ostrel
