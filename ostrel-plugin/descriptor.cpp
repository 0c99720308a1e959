/*
 * Holds the plug-in's fixed identity, feature tags and the three audio port layouts it offers the
 * host.
 */
#include "ostrel-plugin/descriptor.hpp"

#include "ostrel_version.hpp"

namespace ostrel {

const fw::PluginInfo& plugin_info() {
    // A function-local static is built once, on the first call, with thread-safe initialisation,
    // and every caller gets a reference to that same object.
    static const fw::PluginInfo kInfo{
        .name = "Ostrel",
        .vendor = "Kelvarin",
        .url = "https://kelvarin.com/ostrel",
        .manual_url = "https://kelvarin.com/ostrel",
        .support_url = std::nullopt,
        .version = kVersion,
        .clap_id = "com.kelvarin.ostrel",
        .clap_description =
            "Realtime audio analyzer: EBU R128 loudness, true peak, spectrum and stereo metering",
        .clap_features = {"audio-effect", "analyzer", "stereo", "utility"},
        .audio_io_layouts = {{2, 2, {2}, {}}, {2, 2, {}, {}}, {1, 1, {}, {}}},
    };
    return kInfo;
}

}  // namespace ostrel
