#include "standalone/standalone_main.hpp"

#include <fmt/format.h>

#include "ostrel-core/audio_prefs.hpp"
#include "ostrel-plugin/descriptor.hpp"
#include "ostrel-plugin/ostrel_plugin.hpp"
#include "ostrel-plugin/standalone_mode.hpp"
#include "standalone/standalone_args.hpp"

namespace ostrel {

int standalone_main(int argc, char** argv, const fw::WindowLoop& window_loop) {
    standalone_mode = true;
    const AudioPrefs prefs = load_audio_prefs();
    auto args =
        standalone_args(std::vector<std::string>(argv, argv + argc), prefs, fw::open_default_host);
    if (!args) {
        fmt::print(stderr, "{}\n", args.error());
        return 101;
    }
    return fw::run_standalone(
        plugin_info(), [] { return std::make_unique<OstrelPlugin>(); }, args.value(), window_loop);
}

}  // namespace ostrel
