/*
 * The hosted plug-in's block path and editor context. handle_block splits each device block into
 * chunks of at most max_block_ frames and advances the transport between chunks. For each chunk,
 * process_chunk copies the device input into preallocated host buffers, runs the plug-in under
 * plugin_lock_, writes the result to the device outputs, then applies the editor's queued
 * parameter changes. Context is the GuiContext the editor gets: it pushes parameter edits into the
 * shared ParamQueue and keeps, under its own mutex, the resize and restart handlers and the
 * audio-stopped reason that other threads set.
 */
#include "framework/plugin_host.hpp"

#include <algorithm>
#include <numeric>

namespace ostrel::fw {

class PluginHost::Context final : public GuiContext {
  public:
    explicit Context(std::shared_ptr<ParamQueue> queue) : queue_(std::move(queue)) {}

    // The standalone host records no automation, so a gesture's ends carry nothing.
    void begin_set_parameter(Param&) override {}
    void set_parameter_normalized(Param& param, float normalized) override {
        queue_->push(param, normalized);
    }
    void end_set_parameter(Param&) override {}

    // The handler is copied under the lock and called after the lock is released, so a slow
    // handler, or one that sets a new handler, neither blocks nor deadlocks on mutex_. With no
    // handler set, the request is refused.
    bool request_resize() override {
        std::function<bool()> handler;
        {
            std::lock_guard lock(mutex_);
            handler = handler_;
        }
        return handler ? handler() : false;
    }

    // Same pattern as request_resize: copied under the lock, run outside it, false when unset.
    bool request_restart(const std::filesystem::path& program) override {
        std::function<bool(const std::filesystem::path&)> handler;
        {
            std::lock_guard lock(mutex_);
            handler = restart_handler_;
        }
        return handler ? handler(program) : false;
    }

    std::optional<std::string> audio_stopped() override {
        std::lock_guard lock(mutex_);
        return audio_stopped_;
    }

    void set_audio_stopped(std::string why) {
        std::lock_guard lock(mutex_);
        audio_stopped_ = std::move(why);
    }

    void set_handler(std::function<bool()> h) {
        std::lock_guard lock(mutex_);
        handler_ = std::move(h);
    }

    void set_restart_handler(std::function<bool(const std::filesystem::path&)> h) {
        std::lock_guard lock(mutex_);
        restart_handler_ = std::move(h);
    }

  private:
    std::shared_ptr<ParamQueue> queue_;
    std::mutex mutex_;
    std::function<bool()> handler_;
    std::function<bool(const std::filesystem::path&)> restart_handler_;
    std::optional<std::string> audio_stopped_;
};

namespace {
class NoTasks final : public TaskExecutor {};
}  // namespace

PluginHost::PluginHost(std::unique_ptr<Plugin> plugin, AudioIoLayout layout,
                       std::uint32_t max_block)
    : plugin_(std::move(plugin)),
      layout_(std::move(layout)),
      max_block_(std::max<std::uint32_t>(max_block, 1)),
      queue_(std::make_shared<ParamQueue>()),
      context_(std::make_shared<Context>(queue_)),
      main_spans_(layout_.main_output_channels),
      main_storage_(layout_.main_output_channels, std::vector<float>(max_block_, 0.0f)) {
    // Aux channels are stored flat, one buffer per channel across all ports, and aux_ports_ slices
    // them per port. Example: ports {2, 1} give three buffers; port 0 holds channels 0–1 and port
    // 1 holds channel 2.
    const std::uint32_t aux_channels =
        std::accumulate(layout_.aux_input_ports.begin(), layout_.aux_input_ports.end(), 0u);
    aux_storage_.assign(aux_channels, std::vector<float>(max_block_, 0.0f));
    aux_spans_.resize(aux_channels);
    aux_ports_.resize(layout_.aux_input_ports.size());
    NoTasks tasks;
    editor_ = plugin_->create_editor(tasks);
}

bool PluginHost::initialize(float sample_rate) {
    std::lock_guard lock(plugin_lock_);
    // The promised block range of 1 to max_block_ frames is what handle_block's splitting
    // delivers.
    return plugin_->initialize(layout_, {sample_rate, 1, max_block_});
}

std::shared_ptr<GuiContext> PluginHost::gui_context() const noexcept { return context_; }

void PluginHost::set_resize_handler(std::function<bool()> handler) {
    context_->set_handler(std::move(handler));
}

void PluginHost::set_restart_handler(std::function<bool(const std::filesystem::path&)> handler) {
    context_->set_restart_handler(std::move(handler));
}

void PluginHost::report_audio_stopped(std::string why) {
    context_->set_audio_stopped(std::move(why));
}

void PluginHost::handle_block(const BlockIo& io) noexcept {
    Transport t = io.transport;
    // Example: 20000 frames with max_block_ 8192 run as chunks of 8192, 8192 and 3616, each read
    // at its offset. A 0-frame block calls nothing.
    for (std::uint32_t offset = 0; offset < io.frames; offset += max_block_) {
        const std::uint32_t n = std::min(max_block_, io.frames - offset);
        process_chunk(io, offset, n, t);
        // Each chunk sees the positions advanced by the frames before it. Example: 8192 frames at
        // 48000 Hz and 120 bpm add about 0.1707 s and 0.3413 beats. Beats move only when tempo is
        // known.
        if (t.pos_samples) *t.pos_samples += n;
        if (t.pos_seconds) *t.pos_seconds += n / static_cast<double>(t.sample_rate);
        if (t.pos_beats && t.tempo)
            *t.pos_beats += n / static_cast<double>(t.sample_rate) * *t.tempo / 60.0;
    }
}

void PluginHost::process_chunk(const BlockIo& io, std::uint32_t offset, std::uint32_t frames,
                               const Transport& transport) noexcept {
    // The main buffer holds the input first; channels the device has no
    // output for are not handed over.
    for (std::size_t c = 0; c < main_spans_.size(); ++c) {
        // An output channel the device gives no buffer for is marked with an empty span.
        if (c >= io.main_out.size() || io.main_out[c] == nullptr) {
            main_spans_[c] = {};
            continue;
        }
        float* buf = main_storage_[c].data();
        const float* in = c < io.main_in.size() ? io.main_in[c] : nullptr;
        // Outputs beyond the layout's main inputs, or with no device input, start as silence.
        if (in == nullptr || c >= layout_.main_input_channels)
            std::fill_n(buf, frames, 0.0f);
        else
            std::copy_n(in + offset, frames, buf);
        main_spans_[c] = {buf, frames};
    }
    for (std::size_t c = 0; c < aux_storage_.size(); ++c) {
        const float* in = c < io.aux_in.size() ? io.aux_in[c] : nullptr;
        float* dst = aux_storage_[c].data();
        if (in == nullptr)
            std::fill_n(dst, frames, 0.0f);
        else
            std::copy_n(in + offset, frames, dst);
        aux_spans_[c] = {dst, frames};
    }
    std::size_t first = 0;
    for (std::size_t p = 0; p < aux_ports_.size(); ++p) {
        aux_ports_[p] = ChannelSpans(aux_spans_.data() + first, layout_.aux_input_ports[p]);
        first += layout_.aux_input_ports[p];
    }
    // Skipped channels (no device buffer) would break the plug-in's
    // equal-length rule, so the main buffer ends at the first missing one.
    std::size_t main_count = 0;
    while (main_count < main_spans_.size() && main_spans_[main_count].data() != nullptr)
        ++main_count;
    {
        // This is the same lock initialize takes, so the plug-in is never initialized while it
        // processes.
        std::lock_guard lock(plugin_lock_);
        plugin_->process(ChannelSpans(main_spans_.data(), main_count), aux_ports_,
                         {transport, frames});
    }
    // Each device buffer is written once; a channel after a missing one was
    // not handed over and plays silence.
    for (std::size_t c = 0; c < main_spans_.size(); ++c) {
        if (main_spans_[c].data() == nullptr) continue;
        float* out = io.main_out[c] + offset;
        if (c < main_count)
            std::copy_n(main_storage_[c].data(), frames, out);
        else
            std::fill_n(out, frames, 0.0f);
    }
    // Edits are applied after the chunk, so they take effect from the next chunk, which may lie in
    // the same device block.
    queue_->apply_all();
}

}  // namespace ostrel::fw
