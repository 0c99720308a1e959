#pragma once
// An audio backend runs the audio stream and calls the block handler once per
// block on its callback thread.
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "common/result.hpp"
#include "framework/plugin.hpp"

namespace ostrel::fw {

// One block as the device delivers it. Input pointers may be null for
// channels the device does not provide (they read as silence).
struct BlockIo {
    std::span<const float* const> main_in;
    std::span<const float* const> aux_in;  // every auxiliary port's channels, in port order
    std::span<float* const> main_out;
    std::uint32_t frames = 0;
    Transport transport;
};

class BlockHandler {
  public:
    virtual ~BlockHandler() = default;
    // Realtime: called on the backend's callback thread.
    virtual void handle_block(const BlockIo& io) noexcept = 0;
};

class Backend {
  public:
    virtual ~Backend() = default;
    virtual float sample_rate() const = 0;
    virtual std::uint32_t period_size() const = 0;
    // Runs the stream until `stop` is called or the stream ends; blocks the
    // calling thread. When the stream ended by itself (a server that went
    // away, a device that failed), why, as a sentence for the user ("the
    // JACK server stopped"). The backend stays safe to ask and to stop.
    virtual Result<Unit, std::string> run(BlockHandler& handler) = 0;
    // Any thread. Wakes `run` wherever it waits for the backend itself; a
    // device or server that stops answering can still hold it.
    virtual void stop() = 0;

    // What the thread in `run` is doing, e.g. "writing to the ALSA playback
    // device": for the log when it does not stop. Any thread.
    const char* activity() const noexcept { return activity_.load(std::memory_order_relaxed); }

  protected:
    // `what` must live as long as the backend: a string literal.
    void set_activity(const char* what) noexcept {
        activity_.store(what, std::memory_order_relaxed);
    }

  private:
    std::atomic<const char*> activity_{"starting the stream"};
};

}  // namespace ostrel::fw
