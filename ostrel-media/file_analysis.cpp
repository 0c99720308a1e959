/*
 * Builds a FileAnalysis from one full pass over an audio file. The file is opened and its rate
 * checked first. The chosen track is then decoded into a channel pipeline that feeds a left and a
 * right accumulator. summarize_blocks turns the finished accumulators into the loudness figures
 * and curve, and the track information from the opened source is copied in last. Progress reaches
 * 1000 only after a complete decode that produced audio.
 */
#include "ostrel-media/file_analysis.hpp"

#include <algorithm>
#include <limits>

#include "common/saturate.hpp"
#include "ostrel-dsp/rate_support.hpp"
#include "ostrel-media/analysis_summary.hpp"
#include "ostrel-media/block_series.hpp"
#include "ostrel-media/channel_pipeline.hpp"
#include "ostrel-media/codec_name.hpp"
#include "ostrel-media/media_source.hpp"
#include "ostrel-media/path_text.hpp"
#include "ostrel-media/tags.hpp"
#include "ostrel-media/track_progress.hpp"

namespace ostrel {

namespace {

// The container's tags are read first and the chosen stream's tags second, into the same title and
// artist fields; how the two sources combine is up to read_tags.
void read_track_tags(const MediaSource& src, FileAnalysis& out) {
    read_tags(out.title, out.artist, dictionary_tags(src.format->metadata));
    read_tags(out.title, out.artist,
              dictionary_tags(src.format->streams[src.stream_index]->metadata));
}

}  // namespace

std::string non_finite_text(std::uint64_t samples) {
    // The singular wording applies only to exactly one sample; zero still takes the plural form,
    // as in "0 samples were not numbers…".
    if (samples == 1) return "1 sample was not a number and was read as silence";
    return std::to_string(samples) + " samples were not numbers and were read as silence";
}

std::optional<std::string> measured_channels_text(const FileAnalysis& a) {
    // Files with 0, 1 or 2 channels had every channel measured, so they get no note; a 6-channel
    // file gives "channels 1–2 of 6 measured".
    if (a.channels <= 2) return std::nullopt;
    return "channels 1–2 of " + std::to_string(a.channels) + " measured";
}

Result<FileAnalysis, MediaError> analyze_file(const std::string& path,
                                              std::atomic<std::uint32_t>& progress,
                                              const std::atomic<bool>& cancel) {
    auto opened = open_media(path);
    if (!opened) return Err{std::move(opened).error()};
    MediaSource& src = *opened.value();
    const TrackInfo& track = src.track;
    // The rate is checked before any decoding, so a track the loudness filters cannot serve fails
    // at once with UnsupportedRate.
    if (!loudness_serves_rate(track.sample_rate)) return Err{unsupported_rate(track.sample_rate)};

    FileAnalysis out;
    read_track_tags(src, out);
    ChannelAccumulator left = channel_accumulator_new(track.sample_rate);
    ChannelAccumulator right = channel_accumulator_new(track.sample_rate);
    // Each buffer overwrites this, so it ends as the channel count of the last decoded buffer; the
    // starting 1 is never reported, because a run with no buffers ends in NoAudio.
    std::size_t channels = 1;
    std::uint64_t frames = 0;
    std::uint64_t non_finite = 0;
    {
        // The pipeline holds the two accumulators and lives only in this block, so it is gone
        // before channel_finish runs on them.
        ChannelPipeline pipeline(left, right);
        auto decoded =
            decode_track_with_progress(src, cancel, progress, 1000, [&](const DecodedBuffer& b) {
                pipeline.push(b);
                channels = b.channels;
                non_finite += b.non_finite;
            });
        // A decode error or a cancellation returns here, before finish, and the partly filled
        // accumulators are dropped.
        if (!decoded) return Err{std::move(decoded).error()};
        frames = decoded.value();
        pipeline.finish();
    }
    channel_finish(left);
    channel_finish(right);
    // Fails with NoAudio when no frame was decoded, or when too little audio arrived to complete a
    // single block.
    if (frames == 0 || left.block_energy.empty()) return Err{MediaError{MediaError::NoAudio{}}};
    // Full progress is stored only here, after a successful decode, so a failed or cancelled run
    // never reports completion.
    progress.store(1000, std::memory_order_relaxed);

    summarize_blocks(left, right, track.sample_rate, out);
    out.name = lossy_utf8(path_file_name(path));
    out.path = lossy_utf8(path);
    out.codec = codec_name(track.codec_id);
    out.bits_per_sample = track.bits_per_sample;
    out.file_size = src.file_size;
    // For example, 352800 bytes over 2.0 s gives 352800 × 8 / 2.0 / 1000 = 1411.2, rounded to 1411
    // kbps; with a zero duration the field stays empty.
    if (out.duration > 0)
        out.bitrate_kbps = saturating_round<std::uint32_t>(static_cast<double>(out.file_size) *
                                                           8.0 / out.duration / 1000.0);
    out.sample_rate = track.sample_rate;
    out.non_finite_samples = non_finite;
    // The count is clamped to 65535 so it fits the 16-bit field.
    out.channels = static_cast<std::uint16_t>(
        std::min<std::size_t>(channels, std::numeric_limits<std::uint16_t>::max()));
    return out;
}

}  // namespace ostrel
