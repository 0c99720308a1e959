#include "standalone/standalone_main.hpp"

#include <fmt/format.h>

#include "ostrel-core/audio_prefs.hpp"
#include "ostrel-plugin/descriptor.hpp"
#include "ostrel-plugin/ostrel_plugin.hpp"
#include "ostrel-plugin/settings_log.hpp"
#include "ostrel-plugin/standalone_mode.hpp"
#include "standalone/standalone_args.hpp"

namespace ostrel {

int standalone_run(std::vector<std::string> args, const fw::PluginFactory& make_plugin,
                   const fw::WindowLoop& window_loop) {
    standalone_mode = true;
    route_settings_problems_to_logger();
    const AudioPrefs prefs = load_audio_prefs();
    auto full = standalone_args(std::move(args), prefs, fw::open_default_host);
    if (!full) {
        fmt::print(stderr, "{}\n", full.error());
        return kExitNoAudioHost;
    }
    return fw::run_standalone(plugin_info(), make_plugin, full.value(), window_loop);
}

int standalone_main(int argc, char** argv, const fw::WindowLoop& window_loop) {
    return standalone_run(
        std::vector<std::string>(argv, argv + argc),
        [] { return std::make_unique<OstrelPlugin>(); }, window_loop);
}

}  // namespace ostrel
