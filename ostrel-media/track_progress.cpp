/*
 * Wraps decode_track so that each decoded buffer goes on to the caller's sink and is also counted.
 * The running count becomes a progress figure stored with relaxed ordering for another thread to
 * poll.
 */
#include "ostrel-media/track_progress.hpp"

#include <algorithm>

#include "common/saturate.hpp"

namespace ostrel {

namespace {

// For example, done 3000 of total 12000 with end 1000 gives 250. A count past total clamps to
// `end`, and the cast then cannot overflow.
std::uint32_t share_of(std::uint64_t done, std::uint64_t total, std::uint32_t end) {
    const double scale = end;
    const double p = static_cast<double>(done) / static_cast<double>(total) * scale;
    return saturating_cast<std::uint32_t>(std::clamp(p, 0.0, scale));
}

}  // namespace

Result<std::uint64_t, MediaError> decode_track_with_progress(
    MediaSource& source, const std::atomic<bool>& cancel, std::atomic<std::uint32_t>& progress,
    std::uint32_t progress_end, const std::function<void(const DecodedBuffer&)>& sink) {
    const std::optional<std::uint64_t> total = source.track.total_frames;
    std::uint64_t frames = 0;
    auto decoded = decode_track(source, cancel, [&](const DecodedBuffer& b) {
        sink(b);
        frames += b.frames;
        if (total)
            progress.store(share_of(frames, *total, progress_end), std::memory_order_relaxed);
    });
    // On failure the frame count is discarded and only the error is returned.
    if (!decoded) return Err{std::move(decoded).error()};
    return frames;
}

}  // namespace ostrel
