#pragma once
// The play position of the loaded file, shared by the editor (seeks, "Stop")
// and the audio callback (advancing by a block). The frame index is tagged
// with a count of the editor's writes, so the audio side's compare-exchange
// fails after any editor write, even one that stores the frame it had read.
#include <atomic>
#include <cstdint>

namespace ostrel {

class PlayPosition {
  public:
    // The next frame to play.
    std::uint64_t load() const noexcept { return frame_of(word_.load()); }

    // Editor side: a seek or "Stop". Always wins over a block in flight.
    void store(std::uint64_t frame) noexcept {
        const std::uint64_t tag = (word_.load() >> kFrameBits) + 1;
        word_.store(tag << kFrameBits | (frame & kFrameMask));
    }

    // Audio side: the tagged position, read before the playing flag...
    std::uint64_t snapshot() const noexcept { return word_.load(); }
    static std::uint64_t frame_of(std::uint64_t snapshot) noexcept { return snapshot & kFrameMask; }
    // ...then moved to `frame` unless the editor wrote since `seen`.
    bool advance(std::uint64_t seen, std::uint64_t frame) noexcept {
        const std::uint64_t next = (seen & ~kFrameMask) | (frame & kFrameMask);
        return word_.compare_exchange_strong(seen, next);
    }

  private:
    // 2^40 frames is over 250 days at 48 kHz; 24 bits of tag cannot wrap
    // within one block.
    static constexpr int kFrameBits = 40;
    static constexpr std::uint64_t kFrameMask = (std::uint64_t{1} << kFrameBits) - 1;
    std::atomic<std::uint64_t> word_{0};
};

}  // namespace ostrel
