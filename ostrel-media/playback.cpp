/*
 * Decodes a file's first audio track into stereo frames and, when the rates differ, resamples them
 * to the output rate. decode_for_playback opens the source and reserves from the declared length.
 * decode_track_with_progress then feeds each DecodedBuffer into append_buffer while progress
 * climbs to 800. resample_stereo takes the whole vector and moves progress from 800 to 1000, and
 * 1000 is stored last.
 */
#include "ostrel-media/playback.hpp"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "ostrel-media/media_source.hpp"
#include "ostrel-media/resample.hpp"
#include "ostrel-media/track_progress.hpp"

namespace ostrel {

namespace {

// A declared length only saves reallocation, and a corrupt header can declare
// anything: reserve no more than the file could plausibly hold (a few frames
// per byte even for strongly compressed audio), and never fail on it.
void reserve_declared(std::vector<StereoFrame>& frames, std::uint64_t declared,
                      std::uint64_t file_size) {
    // A 1000-byte file declaring 2^40 frames reserves only 1000 · 8 + 65536 = 73536. A file_size
    // of 0, from a failed size query, caps the reservation at 65536.
    const std::uint64_t plausible = file_size * 8 + 65536;
    try {
        // A failed reservation leaves the vector empty and decoding proceeds, growing it as
        // buffers arrive.
        frames.reserve(static_cast<std::size_t>(std::min(declared, plausible)));
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
}

void append_buffer(std::vector<StereoFrame>& frames, const DecodedBuffer& b) {
    const std::size_t start = frames.size();
    if (frames.capacity() < start + b.frames)
        frames.reserve(std::max(2 * frames.capacity(), start + b.frames));
    frames.resize(start + b.frames);
    StereoFrame* out = frames.data() + start;
    // With one channel, second is 0 and both sides read the same sample. With more than two, the
    // stride of b.channels skips every channel past the second.
    const std::size_t second = b.channels > 1 ? 1 : 0;
    const float* s = b.samples;
    for (std::size_t i = 0; i < b.frames; ++i, s += b.channels) out[i] = {s[0], s[second]};
}

}  // namespace

Result<PlaybackBuffer, MediaError> decode_for_playback(const std::string& path,
                                                       std::uint32_t output_rate,
                                                       std::atomic<std::uint32_t>& progress,
                                                       const std::atomic<bool>& cancel) {
    auto opened = open_media(path);
    if (!opened) return Err{std::move(opened).error()};
    MediaSource& src = *opened.value();
    const TrackInfo& track = src.track;

    PlaybackBuffer buffer;
    if (track.total_frames) reserve_declared(buffer.frames, *track.total_frames, src.file_size);
    auto decoded = decode_track_with_progress(
        src, cancel, progress, 800,
        [&](const DecodedBuffer& b) { append_buffer(buffer.frames, b); });
    if (!decoded) return Err{std::move(decoded).error()};
    // A track that decodes without error but yields no frames is reported as NoAudio.
    if (buffer.frames.empty()) return Err{MediaError{MediaError::NoAudio{}}};

    if (track.sample_rate != output_rate) {
        auto resampled =
            resample_stereo(buffer.frames, track.sample_rate, output_rate, progress, cancel);
        if (!resampled) return Err{std::move(resampled).error()};
        buffer.frames = std::move(resampled).value();
    }
    // 1000 is stored only on success, after any resampling, so a failed or cancelled run never
    // shows it.
    progress.store(1000, std::memory_order_relaxed);
    return buffer;
}

}  // namespace ostrel
