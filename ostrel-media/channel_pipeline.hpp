#pragma once
// Runs the left and right channel accumulators of a file analysis on two
// threads of their own while the caller decodes, so that decoding and the
// two channels' filters run at the same time. Frames travel in a few
// reused slots; the caller waits only when every slot is still in use.
#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "ostrel-media/block_series.hpp"
#include "ostrel-media/media_source.hpp"

namespace ostrel {

class ChannelPipeline {
  public:
    // The accumulators must outlive the pipeline and are touched only by its
    // threads until finish() returns.
    ChannelPipeline(ChannelAccumulator& left, ChannelAccumulator& right);
    // Stops the threads, when finish() was not called, after the slots
    // already handed over.
    ~ChannelPipeline();
    ChannelPipeline(const ChannelPipeline&) = delete;
    ChannelPipeline& operator=(const ChannelPipeline&) = delete;

    // Copies the first two channels of `b` (one channel twice for mono).
    void push(const DecodedBuffer& b);
    // Hands over what is left and waits until both channels have taken it all.
    void finish();

  private:
    static constexpr std::size_t kSlots = 8;
    static constexpr std::size_t kSlotFrames = 16384;
    struct Slot {
        std::vector<float> samples[2];
        std::size_t frames = 0;
    };

    void run(std::size_t channel, ChannelAccumulator& acc);
    // Waits for a free slot when the one being filled is not open yet.
    Slot& open_slot();
    void publish();
    void stop();

    std::array<Slot, kSlots> slots_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::uint64_t published_ = 0;  // slots handed over so far
    std::uint64_t taken_[2] = {0, 0};
    bool filling_ = false;  // slot published_ % kSlots is being filled
    bool closed_ = false;
    std::thread workers_[2];
};

}  // namespace ostrel
