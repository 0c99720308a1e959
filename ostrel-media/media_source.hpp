#pragma once
// An audio file opened through FFmpeg: the file, its buffered stream, the
// probed container, the chosen track and its decoder. Shared by the file
// analysis and the playback decoding.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/result.hpp"
#include "ostrel-media/media_error.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace ostrel {

struct TrackInfo {
    AVCodecID codec_id = AV_CODEC_ID_NONE;
    // Hz, as the track declares it (never 0).
    std::uint32_t sample_rate = 0;
    // The declared length in frames, when the container gives one.
    std::optional<std::uint64_t> total_frames;
    std::optional<std::uint32_t> bits_per_sample;
};

struct MediaSource {
    int fd = -1;
    // Bytes, from the open file; 0 when the query failed.
    std::uint64_t file_size = 0;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    int stream_index = -1;
    TrackInfo track;

    MediaSource() = default;
    MediaSource(const MediaSource&) = delete;
    MediaSource& operator=(const MediaSource&) = delete;
    ~MediaSource();
};

// Opens the file, probes it with its extension as the hint, chooses the
// first audio track and opens its decoder. Anything but a regular file is
// refused with an Open error of not_a_regular_file(), without waiting. The FFmpeg state points back
// into the source, so it stays where it was made.
Result<std::unique_ptr<MediaSource>, MediaError> open_media(const std::string& path);

// One decoded buffer of the chosen track: `frames` whole frames of
// `channels` (>= 1) interleaved floats, every one finite: `non_finite`
// counts the samples that were not numbers and now read 0.
struct DecodedBuffer {
    const float* samples;
    std::size_t frames;
    std::size_t channels;
    std::uint64_t non_finite = 0;
};

// Decodes the chosen track to its end, handing every decoded buffer to
// `sink`. Packets of other tracks and packets the decoder finds malformed are
// skipped. `cancel` is read before the first packet and after every packet.
Result<Unit, MediaError> decode_track(MediaSource& source, const std::atomic<bool>& cancel,
                                      const std::function<void(const DecodedBuffer&)>& sink);

// The library's text for an FFmpeg error code.
std::string av_error_text(int code);

}  // namespace ostrel
