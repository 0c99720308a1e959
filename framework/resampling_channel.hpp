#pragma once
// Carries interleaved frames from a capture thread to a playback thread
// whose device runs on another clock. The consumer reads through a
// variable-ratio interpolator whose ratio follows the fill level, so a
// slow drift between the two clocks is absorbed instead of ending in
// overruns or underruns. While the ratio is exactly the nominal 1:1 and no
// correction has happened the samples pass unchanged.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "framework/spsc_ring.hpp"

namespace ostrel::fw {

class ResamplingChannel {
  public:
    // `ratio`: input rate / output rate; `target_fill`: frames kept buffered.
    ResamplingChannel(std::uint32_t channels, double ratio, std::uint32_t target_fill,
                      std::uint32_t capacity);

    // Producer: waits while the ring is full, until there is room or
    // `cancel()` was called. Returns false once cancelled.
    bool push(const float* interleaved, std::uint32_t frames);

    // Consumer: fills `frames` interleaved output frames, waiting at most
    // `timeout_us` for input that has not arrived; what is still missing then
    // is silence. Returns the input frames consumed.
    std::uint32_t pull(float* interleaved, std::uint32_t frames, std::uint32_t timeout_us);

    void cancel();
    double current_ratio() const noexcept { return ratio_; }

  private:
    bool take_input_frame();
    double corrected_ratio() const noexcept;

    std::uint32_t channels_;
    double nominal_;
    double ratio_;
    double target_;
    double fill_avg_;
    SpscRing<float> ring_;
    // Four input frames of history for the cubic interpolator, newest last.
    std::vector<float> hist_;
    double phase_ = 0.0;  // position between hist frame 1 and 2, 0..1
    std::mutex mutex_;
    std::condition_variable space_, data_;
    bool cancelled_ = false;
};

}  // namespace ostrel::fw
