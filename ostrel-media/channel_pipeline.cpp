/*
 * Moves decoded frames from the caller's thread to two worker threads, one per channel, through a
 * ring of kSlots reused slots. The caller fills slot published_ % kSlots and publishes it when it
 * is full or at finish. It waits only when the slowest channel has not yet taken kSlots published
 * slots. Each worker reads slots in order and records how many it has taken. One mutex and
 * condition variable guard the counters, and filling_ is touched only by the caller.
 */
#include "ostrel-media/channel_pipeline.hpp"

#include <algorithm>

#include "ostrel-dsp/simd_path.hpp"

namespace ostrel {

namespace {

// The true-peak interpolator dominates the analysis; the meter's loops serve
// it, built for the widest instruction set the CPU has.
void accumulate_run(ChannelAccumulator& acc, const float* x, std::size_t n) {
    run_on_path(simd_path_of_cpu(), [&] { channel_accumulate_block(acc, x, n); });
}

}  // namespace

ChannelPipeline::ChannelPipeline(ChannelAccumulator& left, ChannelAccumulator& right) {
    for (Slot& s : slots_)
        for (std::vector<float>& v : s.samples) v.resize(kSlotFrames);
    workers_[0] = std::thread([this, &left] { run(0, left); });
    workers_[1] = std::thread([this, &right] { run(1, right); });
}

// Without finish(), the workers still drain every published slot before they exit, and a partly
// filled, unpublished slot is dropped.
ChannelPipeline::~ChannelPipeline() { stop(); }

void ChannelPipeline::run(std::size_t channel, ChannelAccumulator& acc) {
    for (std::uint64_t next = 0;; ++next) {
        {
            std::unique_lock guard(lock_);
            changed_.wait(guard, [&] { return published_ > next || closed_; });
            // After close, a worker returns only once no published slot is left for it.
            if (published_ <= next) return;
        }
        // The slot is read without the lock. The caller reuses it only after both taken_ counts
        // have moved past it.
        const Slot& slot = slots_[next % kSlots];
        accumulate_run(acc, slot.samples[channel].data(), slot.frames);
        {
            const std::lock_guard guard(lock_);
            // The count rises only after processing, so open_slot cannot hand this slot back to
            // the caller while it is being read.
            taken_[channel] = next + 1;
        }
        changed_.notify_all();
    }
}

ChannelPipeline::Slot& ChannelPipeline::open_slot() {
    // Only the caller's thread changes published_, so this index does not move during the wait.
    Slot& slot = slots_[published_ % kSlots];
    if (!filling_) {
        std::unique_lock guard(lock_);
        // Suppose published_ is 10 and the slower channel has taken 2. Then 8 slots are in flight,
        // so the caller waits until that channel reaches 3, which frees slot 10 % 8 = 2.
        changed_.wait(guard, [&] { return published_ - std::min(taken_[0], taken_[1]) < kSlots; });
        slot.frames = 0;
        filling_ = true;
    }
    return slot;
}

void ChannelPipeline::publish() {
    {
        const std::lock_guard guard(lock_);
        ++published_;
    }
    filling_ = false;
    changed_.notify_all();
}

void ChannelPipeline::push(const DecodedBuffer& b) {
    // Mono copies channel 0 into both slots, and channels past the second are ignored.
    const std::size_t second = b.channels > 1 ? 1 : 0;
    for (std::size_t done = 0; done < b.frames;) {
        Slot& slot = open_slot();
        const std::size_t n = std::min(b.frames - done, kSlotFrames - slot.frames);
        const float* s = b.samples + done * b.channels;
        float* left = slot.samples[0].data() + slot.frames;
        float* right = slot.samples[1].data() + slot.frames;
        for (std::size_t i = 0; i < n; ++i, s += b.channels) {
            left[i] = s[0];
            right[i] = s[second];
        }
        slot.frames += n;
        done += n;
        if (slot.frames == kSlotFrames) publish();
    }
}

void ChannelPipeline::finish() {
    // An empty open slot is not published, so workers never get a zero-frame run.
    if (filling_ && slots_[published_ % kSlots].frames > 0) publish();
    {
        std::unique_lock guard(lock_);
        changed_.wait(guard, [&] { return taken_[0] == published_ && taken_[1] == published_; });
    }
    stop();
}

void ChannelPipeline::stop() {
    {
        const std::lock_guard guard(lock_);
        closed_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : workers_)
        if (t.joinable()) t.join();
}

}  // namespace ostrel
