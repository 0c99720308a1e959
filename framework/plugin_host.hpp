#pragma once
// Hosts one plug-in instance: the plug-in lock, the block handler that runs
// the plug-in's process hook on the audio callback thread, and the host
// context the editor changes parameters through. The plug-in works in the
// host's own buffers: a device's output buffer is written once per block,
// with what the plug-in left, so it never holds the unprocessed input (a
// client that reads it while this one runs late would hear that).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/backend.hpp"
#include "framework/param_queue.hpp"
#include "framework/plugin.hpp"

namespace ostrel::fw {

// The longest block a plug-in is handed, and the longest its buffer
// configuration promises.
inline constexpr std::uint32_t kMaxBlockFrames = 8192;

class PluginHost final : public BlockHandler {
  public:
    // `max_block` bounds the frames handed to the plug-in per call; longer
    // device blocks are split.
    PluginHost(std::unique_ptr<Plugin> plugin, AudioIoLayout layout,
               std::uint32_t max_block = kMaxBlockFrames);

    // Main thread, before the audio thread starts: the plug-in's editor, if any.
    Editor* editor() noexcept { return editor_.get(); }
    // Under the plug-in lock.
    bool initialize(float sample_rate);
    // The host context given to the editor.
    std::shared_ptr<GuiContext> gui_context() const noexcept;
    // Lets the window code carry out the editor's resize requests.
    void set_resize_handler(std::function<bool()> handler);
    // Lets the runner carry out the editor's restart requests.
    void set_restart_handler(std::function<bool(const std::filesystem::path&)> handler);
    // Any thread: tells the editor, through its host context, why the audio
    // stream ended by itself.
    void report_audio_stopped(std::string why);

    void handle_block(const BlockIo& io) noexcept override;

  private:
    class Context;
    void process_chunk(const BlockIo& io, std::uint32_t offset, std::uint32_t frames,
                       const Transport& transport) noexcept;

    std::unique_ptr<Plugin> plugin_;
    AudioIoLayout layout_;
    std::uint32_t max_block_;
    std::mutex plugin_lock_;
    std::shared_ptr<ParamQueue> queue_;
    std::shared_ptr<Context> context_;
    std::unique_ptr<Editor> editor_;
    // Preallocated per-block views, the main buffer the plug-in processes in
    // place and the auxiliary inputs' copies, each `max_block_` frames long.
    std::vector<std::span<float>> main_spans_;
    std::vector<std::vector<float>> main_storage_;
    std::vector<std::vector<float>> aux_storage_;
    std::vector<std::span<float>> aux_spans_;
    std::vector<ChannelSpans> aux_ports_;
};

}  // namespace ostrel::fw
