/*
 * Carries samples between threads on different clocks. push writes interleaved samples into the
 * ring and wakes the consumer. pull reads them through a four-frame history and Catmull-Rom
 * interpolation, stepping a fractional phase by the current ratio. Before each pull, the ring's
 * fill is smoothed into fill_avg_, and the ratio moves off nominal only when that average strays
 * far from the target.
 */
#include "framework/resampling_channel.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace ostrel::fw {
namespace {

// Largest relative ratio correction, and the correction per frame of fill
// error outside the dead band.
constexpr double kMaxCorrection = 0.005;
// Example: with a target of 2000 frames and an average 3000 above it, the correction is 0.003, so
// the ratio is nominal × 1.003.
constexpr double kGain = 1e-6;
// Each pull moves the average 2% of the way toward the current fill.
constexpr double kFillSmoothing = 0.02;

// Catmull-Rom interpolation between x1 (t = 0) and x2 (t = 1); exact at t = 0.
float cubic(float x0, float x1, float x2, float x3, double t) {
    const double a = -0.5 * x0 + 1.5 * x1 - 1.5 * x2 + 0.5 * x3;
    const double b = x0 - 2.5 * x1 + 2.0 * x2 - 0.5 * x3;
    const double c = -0.5 * x0 + 0.5 * x2;
    // Returning x1 untouched at t = 0 keeps samples bit-exact while the phase stays 0, as at
    // nominal 1:1.
    if (t == 0.0) return x1;
    return static_cast<float>(((a * t + b) * t + c) * t + x1);
}

}  // namespace

ResamplingChannel::ResamplingChannel(std::uint32_t channels, double ratio,
                                     std::uint32_t target_fill, std::uint32_t capacity)
    : channels_(std::max<std::uint32_t>(channels, 1)),
      nominal_(ratio),
      ratio_(ratio),
      target_(target_fill),
      fill_avg_(target_fill),
      ring_(std::size_t{std::max(capacity, target_fill * 2)} * channels_),
      hist_(std::size_t{4} * channels_, 0.0f) {}

bool ResamplingChannel::push(const float* interleaved, std::uint32_t frames) {
    const std::size_t need = std::size_t{frames} * channels_;
    std::unique_lock lock(mutex_);
    // space_ is notified only by cancel, so the 1 ms timeout is what notices room that pull has
    // freed.
    while (ring_.capacity() - ring_.size() < need) {
        if (cancelled_) return false;
        space_.wait_for(lock, std::chrono::milliseconds(1));
    }
    // Checked again because cancel may come just as room appears.
    if (cancelled_) return false;
    lock.unlock();
    for (std::size_t i = 0; i < need; ++i) ring_.push(interleaved[i]);
    lock.lock();
    data_.notify_one();
    return true;
}

void ResamplingChannel::cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    data_.notify_all();
    space_.notify_all();
}

double ResamplingChannel::corrected_ratio() const noexcept {
    const double error = fill_avg_ - target_;
    // Dead band: while the average stays within half the target, the ratio is exactly nominal.
    // Example: target 2000 with average 2800 keeps nominal.
    if (std::abs(error) < target_ * 0.5) return nominal_;
    return nominal_ * (1.0 + std::clamp(error * kGain, -kMaxCorrection, kMaxCorrection));
}

bool ResamplingChannel::take_input_frame() {
    if (ring_.size() < channels_) return false;
    std::copy(hist_.begin() + channels_, hist_.end(), hist_.begin());
    float* newest = hist_.data() + 3 * channels_;
    for (std::uint32_t c = 0; c < channels_; ++c) ring_.pop(newest[c]);
    return true;
}

std::uint32_t ResamplingChannel::pull(float* out, std::uint32_t frames, std::uint32_t timeout_us) {
    // Integer division, so a partial frame in the ring counts as none.
    const double fill = static_cast<double>(ring_.size() / channels_);
    fill_avg_ += (fill - fill_avg_) * kFillSmoothing;
    ratio_ = corrected_ratio();
    // Example: phase 0.5 and 256 frames at ratio 1.0 need ceil(256.5) = 257 input frames.
    const auto needed = static_cast<std::size_t>(std::ceil(phase_ + frames * ratio_)) * channels_;
    if (ring_.size() < needed && timeout_us > 0) {
        std::unique_lock lock(mutex_);
        data_.wait_for(lock, std::chrono::microseconds(timeout_us),
                       [&] { return cancelled_ || ring_.size() >= needed; });
    }
    std::uint32_t consumed = 0;
    for (std::uint32_t i = 0; i < frames; ++i) {
        for (std::uint32_t c = 0; c < channels_; ++c) {
            const float* h = hist_.data() + c;
            out[i * channels_ + c] =
                cubic(h[0], h[channels_], h[2 * channels_], h[3 * channels_], phase_);
        }
        phase_ += ratio_;
        // A ratio above 1 can take more than one input frame per output frame.
        while (phase_ >= 1.0) {
            if (take_input_frame()) {
                ++consumed;
            } else {
                // Underrun: the stream goes on with silence.
                std::copy(hist_.begin() + channels_, hist_.end(), hist_.begin());
                std::fill(hist_.end() - channels_, hist_.end(), 0.0f);
            }
            phase_ -= 1.0;
        }
    }
    return consumed;
}

}  // namespace ostrel::fw
