#pragma once
// The small values the audio side and the editor share: each a lock-free
// atomic in its own reference-counted allocation.
#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>

namespace ostrel {

// A 32-bit float kept as its bit pattern.
class F32Cell {
  public:
    explicit F32Cell(float v) : bits_(std::bit_cast<std::uint32_t>(v)) {}
    float load() const noexcept { return std::bit_cast<float>(bits_.load()); }
    void store(float v) noexcept { bits_.store(std::bit_cast<std::uint32_t>(v)); }

  private:
    std::atomic<std::uint32_t> bits_;
};

// A 64-bit float kept as its bit pattern.
class F64Cell {
  public:
    explicit F64Cell(double v) : bits_(std::bit_cast<std::uint64_t>(v)) {}
    double load() const noexcept { return std::bit_cast<double>(bits_.load()); }
    void store(double v) noexcept { bits_.store(std::bit_cast<std::uint64_t>(v)); }

  private:
    std::atomic<std::uint64_t> bits_;
};

using FlagCell = std::atomic<bool>;
using CountCell = std::atomic<std::uint64_t>;

struct SharedCells {
    std::shared_ptr<F32Cell> sample_rate;    // the rate the audio side runs at
    std::shared_ptr<F64Cell> play_position;  // seconds, NaN when none
    std::shared_ptr<FlagCell> reset_request;
    std::shared_ptr<FlagCell> monitor_mute;
    // Input samples read as silence because they were not numbers, since
    // the start; only ever grows.
    std::shared_ptr<CountCell> non_finite_samples;
};

}  // namespace ostrel
