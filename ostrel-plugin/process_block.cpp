/*
 * Runs one audio block. In standalone mode with a loaded file, it plays the file into the main
 * buffer and advances the shared position; otherwise it takes the position from the host
 * transport. It then publishes that position in seconds and applies measurement resets. Next it
 * meters the chosen input and pushes its frames to the editor's ring, forwards finished meter
 * snapshots, and silences the output when asked. Playback writes the main buffer before metering,
 * so when main is the chosen input, a playing file is what gets metered.
 */
#include "ostrel-plugin/process_block.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "ostrel-dsp/denormals.hpp"
#include "ostrel-dsp/input_sample.hpp"
#include "ostrel-plugin/standalone_mode.hpp"

namespace ostrel {
namespace {

// Marks "no position" in the position cell.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Writes the file's frames from `start` into the main buffer; zero past the
// end. Returns the position after the block.
std::uint64_t play_into(const PlaybackBuffer& buf, std::uint64_t start,
                        fw::ChannelSpans main) noexcept {
    // The block length comes from the first channel; with no channels, nothing is written and the
    // returned position equals `start`.
    const std::uint64_t n = main.empty() ? 0 : main[0].size();
    const std::uint64_t count = buf.frames.size();
    // Frames past the file's end read as silence. For example, with 120 frames, start 100 and a
    // 64-frame block, indices 120 to 163 give zeros.
    auto frame = [&](std::uint64_t i) noexcept {
        return i < count ? buf.frames[i] : StereoFrame{0.0f, 0.0f};
    };
    if (main.size() == 1) {
        for (std::uint64_t i = 0; i < n; ++i) {
            const StereoFrame f = frame(start + i);
            // A mono output gets the mean of left and right.
            main[0][i] = (f[0] + f[1]) * 0.5f;
        }
    } else if (main.size() >= 2) {
        for (std::uint64_t i = 0; i < n; ++i) {
            const StereoFrame f = frame(start + i);
            main[0][i] = f[0];
            // Channel 0 gets left and every later channel gets right, so with four channels,
            // channels 1 to 3 all carry right.
            for (std::size_t c = 1; c < main.size(); ++c) main[c][i] = f[1];
        }
    }
    // This can pass the file's end; the caller clamps it.
    return start + n;
}

// Plays one block of a playing file from the position `seen`, read before
// the playing flag. The position moves on only if the editor stored no seek
// or "Stop" since then, so the editor's write wins.
void advance_playback(PlaybackState& state, const PlaybackBuffer& buf, fw::ChannelSpans main,
                      std::uint32_t block, std::uint64_t seen) noexcept {
    const std::uint64_t start = PlayPosition::frame_of(seen);
    // With no main channels nothing is written, but the position still moves on by the host's
    // block length.
    std::uint64_t end = main.empty() ? start + block : play_into(buf, start, main);
    const bool at_end = end >= buf.frames.size();
    // Worked example: a file of 120 frames, start 100 and a 64-frame block give end 164, clamped
    // to 120 with at_end true.
    if (at_end) end = buf.frames.size();
    // If the editor stored a position after `seen` was taken, the advance fails and the playing
    // flag is left as the editor set it. Playing is cleared only when this block's own advance
    // reached the end.
    if (state.position.advance(seen, end) && at_end) state.playing.store(false);
}

// Uses seconds if the host gives them, else samples over rate, else beats over tempo times 60 (6
// beats at 120 bpm give 3 s). It is NaN when stopped or when nothing usable is given.
double transport_seconds(const fw::Transport& t) noexcept {
    if (!t.playing) return kNaN;
    if (t.pos_seconds) return *t.pos_seconds;
    if (t.pos_samples) return static_cast<double>(*t.pos_samples) / t.sample_rate;
    if (t.tempo && t.pos_beats) return *t.pos_beats / *t.tempo * 60.0;
    return kNaN;
}

// Resets on the reset parameter's rising edge, or else on a pending editor request. Because of the
// else, a request arriving with the edge is not consumed here and resets again in the next block.
// A held parameter resets only once.
void take_resets(PluginObject& p) noexcept {
    const bool r = p.params->reset.value();
    if (r && !p.previous_reset) {
        meter_reset_measurement(p.meter);
    } else if (p.reset_request->exchange(false)) {
        meter_reset_measurement(p.meter);
    }
    p.previous_reset = r;
}

}  // namespace

std::uint64_t feed_meters(MeterEngine& meter, SampleProducer& producer, fw::ChannelSpans channels,
                          std::size_t count) noexcept {
    // With no channels, nothing is metered or pushed, and the meter's channel count is left
    // unchanged.
    if (count == 0) return 0;
    // Channels beyond the first two are never read; the meter sees at most two.
    meter.channels = count == 1 ? 1 : 2;
    const std::size_t frames =
        count == 1 ? channels[0].size() : std::min(channels[0].size(), channels[1].size());
    const auto left = channels[0];
    const auto right = count == 1 ? channels[0] : channels[1];
    // The host's buffers are read-only: the cleaned samples go through a
    // small copy, a chunk at a time.
    constexpr std::size_t kChunk = 256;
    std::array<float, kChunk> l, r;
    std::uint64_t replaced = 0;
    for (std::size_t at = 0; at < frames; at += kChunk) {
        // The last chunk may be short: 300 frames go as 256 then 44.
        const std::size_t n = std::min(kChunk, frames - at);
        for (std::size_t i = 0; i < n; ++i) {
            l[i] = input_sample(left[at + i], replaced);
            // For mono, right copies the already cleaned left, so a bad sample is counted once,
            // not twice.
            r[i] = count == 1 ? l[i] : input_sample(right[at + i], replaced);
        }
        meter_process_block(meter, std::span<const float>(l.data(), n),
                            std::span<const float>(r.data(), n));
        // Frames go to the ring only after they are metered, in the same cleaned form.
        for (std::size_t i = 0; i < n; ++i) producer.push({l[i], r[i]});
    }
    return replaced;
}

fw::ProcessStatus process_block(PluginObject& p, fw::ChannelSpans main,
                                std::span<const fw::ChannelSpans> aux,
                                const fw::ProcessContext& context) noexcept {
    // Flushing denormals is done once per audio thread, the first time a block runs on it.
    if (!denormals_flushed_on_this_thread()) flush_denormals_on_this_thread();
    const float rate = p.sample_rate->load();
    bool file_playing = false;
    bool file_loaded = false;
    double seconds = kNaN;
    if (standalone_mode) {
        PlaybackState& playback = *p.playback;
        const auto guard = playback.buffer.read();
        if (const PlaybackBuffer* buf = guard.get()) {
            file_loaded = true;
            // The position first: a "Stop" (playing, then position) that lands
            // after this read makes the update below fail.
            const std::uint64_t seen = playback.position.snapshot();
            // Read after the position snapshot, so a Stop that clears playing and then stores the
            // position cannot slip between them unseen.
            file_playing = playback.playing.load();
            if (file_playing) advance_playback(playback, *buf, main, context.frames, seen);
            // A rate below 1 is treated as 1 so the division stays finite; position 480 at 48000
            // gives 0.01 s.
            const double r = rate >= 1.0f ? static_cast<double>(rate) : 1.0;
            // Read after the advance, so the cell shows the end of this block.
            seconds = static_cast<double>(playback.position.load()) / r;
        }
    }
    // In plug-in mode, or with no file loaded, the host's transport sets the position.
    if (!file_loaded) seconds = transport_seconds(context.transport);
    p.play_position->store(seconds);

    take_resets(p);

    // The sidechain is metered only when the parameter asks for it and the host supplied an aux
    // port; otherwise main is metered, which may already hold the file.
    const bool sidechain = p.params->analyze.value() == kAnalyzePreSidechain && !aux.empty();
    const fw::ChannelSpans input = sidechain ? aux[0] : main;
    // Only a nonzero count touches the shared counter.
    if (const std::uint64_t replaced = feed_meters(p.meter, p.sample_producer, input, input.size()))
        p.non_finite_samples->fetch_add(replaced, std::memory_order_relaxed);

    while (const auto s = snapshot_ring_take(p.meter.snapshots)) p.snapshot_writer.publish(*s);

    // The mute applies only in standalone mode with no file playing. The block in which a file
    // ends still has file_playing true and is heard; the next one is muted. Metering has already
    // happened, so muted input is still measured.
    if (standalone_mode && !file_playing && p.monitor_mute->load()) {
        for (const auto& channel : main) std::fill(channel.begin(), channel.end(), 0.0f);
    }
    return fw::ProcessStatus::Normal;
}

}  // namespace ostrel
