/*
 * Drives the block handler from a clock instead of a device. run hands handle_block null inputs,
 * its own output buffers and a playing transport each period, advances the position and sleeps
 * until the next block's deadline; stop sets a flag under the mutex and notifies, ending both the
 * wait and the loop.
 */
#include "framework/dummy_backend.hpp"

#include <chrono>
#include <numeric>

namespace ostrel::fw {

DummyBackend::DummyBackend(const StandaloneOptions& options, const AudioIoLayout& layout)
    : rate_(options.sample_rate),
      period_(options.period_size),
      tempo_(options.tempo),
      outputs_(layout.main_output_channels, std::vector<float>(options.period_size, 0.0f)),
      in_ptrs_(layout.main_input_channels, nullptr),
      aux_ptrs_(std::accumulate(layout.aux_input_ports.begin(), layout.aux_input_ports.end(), 0u),
                nullptr) {
    for (auto& o : outputs_) out_ptrs_.push_back(o.data());
}

Result<Unit, std::string> DummyBackend::run(BlockHandler& handler) {
    using clock = std::chrono::steady_clock;
    // 256 frames at 48000 Hz is about 5.33 ms.
    const auto period = std::chrono::duration<double>(period_ / static_cast<double>(rate_));
    const auto start = clock::now();
    std::int64_t frames_done = 0;
    std::unique_lock lock(mutex_);
    for (std::uint64_t block = 0; !stopping_; ++block) {
        // Released while the handler runs, so stop is never held up by a long block.
        lock.unlock();
        BlockIo io;
        io.main_in = in_ptrs_;
        io.aux_in = aux_ptrs_;
        io.main_out = out_ptrs_;
        io.frames = period_;
        io.transport.playing = true;
        io.transport.tempo = tempo_;
        io.transport.pos_samples = frames_done;
        io.transport.sample_rate = static_cast<float>(rate_);
        set_activity("running the plug-in's block");
        handler.handle_block(io);
        frames_done += period_;
        set_activity("waiting for the next block's time");
        lock.lock();
        // A block can last seconds at a low rate: a stop request ends the wait.
        wake_.wait_until(lock,
                         start + std::chrono::duration_cast<clock::duration>(period * (block + 1)),
                         [this] { return stopping_; });
    }
    return Unit{};
}

void DummyBackend::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
}

}  // namespace ostrel::fw
