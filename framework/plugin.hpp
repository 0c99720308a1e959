#pragma once
// The plug-in interface: what a plug-in gives the framework (constants,
// parameters, editor, initialize and process hooks) and what the framework
// hands it per block.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "framework/editor.hpp"
#include "framework/param.hpp"

namespace ostrel::fw {

// Channel counts of one audio port configuration the plug-in accepts.
struct AudioIoLayout {
    std::uint32_t main_input_channels = 0;
    std::uint32_t main_output_channels = 0;
    std::vector<std::uint32_t> aux_input_ports;   // channels per auxiliary input port
    std::vector<std::uint32_t> aux_output_ports;  // channels per auxiliary output port
};

struct PluginInfo {
    std::string name;
    std::string vendor;
    std::string url;
    std::string manual_url;
    std::optional<std::string> support_url;
    std::string version;
    std::string clap_id;
    std::string clap_description;
    std::vector<std::string> clap_features;
    std::vector<AudioIoLayout> audio_io_layouts;  // the first is the default
};

struct BufferConfig {
    float sample_rate = 48000.0f;
    std::uint32_t min_buffer_size = 0;
    std::uint32_t max_buffer_size = 0;
};

// The host's transport as seen at the start of a block.
struct Transport {
    bool playing = false;
    std::optional<double> tempo;  // beats per minute
    std::optional<std::int64_t> pos_samples;
    std::optional<double> pos_seconds;
    std::optional<double> pos_beats;
    float sample_rate = 48000.0f;
};

struct ProcessContext {
    Transport transport;
    std::uint32_t frames = 0;  // the block's length, also when there are no channels
};

// Channels of one port: each a slice of the block's samples, all of one length.
using ChannelSpans = std::span<const std::span<float>>;

enum class ProcessStatus { Normal, Error };

// Lets a plug-in hand work to the framework's background worker.
class TaskExecutor {
  public:
    virtual ~TaskExecutor() = default;
};

class Plugin {
  public:
    virtual ~Plugin() = default;
    virtual std::shared_ptr<Params> params() const = 0;
    // Called once; only the first call may yield an editor.
    virtual std::unique_ptr<Editor> create_editor(TaskExecutor& executor) = 0;
    virtual bool initialize(const AudioIoLayout& layout, const BufferConfig& config) = 0;
    virtual void reset() = 0;
    // `main` is both input and output; `aux` holds one entry per auxiliary
    // input port of the layout.
    virtual ProcessStatus process(ChannelSpans main, std::span<const ChannelSpans> aux,
                                  const ProcessContext& context) = 0;
};

}  // namespace ostrel::fw
