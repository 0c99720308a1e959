#pragma once
// The standalone host's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::fw {

enum class BackendChoice { Automatic, Jack, Alsa, Dummy };

struct StandaloneOptions {
    BackendChoice backend = BackendChoice::Automatic;
    std::uint32_t sample_rate = 48000;
    std::uint32_t period_size = 512;
    std::optional<std::string> input_device;   // display name; none = inputs unconnected
    std::optional<std::string> output_device;  // display name; none = the default device
    std::uint32_t audio_layout = 1;            // 1-based index into the plug-in's layouts
    std::optional<float> dpi_scale;
    double tempo = 120.0;
    std::uint32_t timesig_num = 4;
    std::uint32_t timesig_denom = 4;
    std::vector<std::string> connect_jack_inputs;   // JACK ports for the main inputs, in order
    std::vector<std::string> connect_jack_outputs;  // JACK ports for the main outputs, in order
};

// Either options, or the exit status after the help, the version or an error
// was printed.
struct ParsedOptions {
    std::optional<StandaloneOptions> options;
    int exit_status = 0;
};

// `args` holds the program name first. Long options take their value
// separated or joined by "="; a repeated option keeps its last value.
// "--version" prints `app_name` and `version`.
ParsedOptions parse_standalone_options(const std::vector<std::string>& args,
                                       const std::string& app_name,
                                       const std::string& version = "");

}  // namespace ostrel::fw
