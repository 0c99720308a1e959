/*
 * Runs the panels' analyses on each editor frame's stereo samples. modules_update splits the
 * frames into per-channel scratch lists and feeds the analyser. From the mono spectrum it then
 * derives the bands, one spectrogram column and, on every second update, one waterfall row, all on
 * a single FrequencyScale built from the given rate. The waveform columns, the stream clock, the
 * loudness history and the bit activity read the raw frames afterwards, and the clock must advance
 * before the loudness point is placed. Results reach the drawing code through pending_columns and
 * pending_rows, fixed rings that drop their oldest entries rather than grow.
 */
#include "ostrel-ui/analysis/modules_state.hpp"

#include <algorithm>
#include <cmath>

#include "common/saturate.hpp"
#include "ostrel-ui/analysis/frequency_scale.hpp"
#include "ostrel-ui/analysis/stretch_level.hpp"
#include "ostrel-ui/look/oklch.hpp"

namespace ostrel {
namespace {

constexpr float kSpectrumPeakFall = 0.15f;  // dB per update
constexpr float kBandPeakFall = 0.3f;
// Every cell is multiplied by this after lighting, so a cell lit in this update reads 0.94 and an
// unlit one keeps decaying.
constexpr float kBitDecay = 0.94f;
// sample_code maps a magnitude of 1.0 to this code, which has only bit 23 set. That is the top of
// the 24 bit cells.
constexpr float kFullScaleCode = 8388608.0f;  // 2^23
// The 240 loudness slots span this window, 0.25 s each. The time-to-slot mapping is window_time ×
// 4.
constexpr double kWindowSeconds = 60.0;

// The FFT size is twice kSpectrumBins, so the analyser's bins line up with a FrequencyScale built
// with kSpectrumBins.
constexpr SpectrumConfig kAnalyzerConfig{
    .fft_size = kSpectrumBins * 2,
    .smoothing = 0.8f,
    .min_db = -100,
    .max_db = -30,
    .window = WindowKind::Blackman,
};

// A held peak rises to the value or falls by `fall`. A peak that is NaN or
// +∞ (one broken block) restarts from the value, so it cannot stick.
float hold_peak(float peak, float value, float fall) {
    // A NaN value makes peak < value false, so the peak only falls. A peak of −∞ (kNoLevel) is
    // below any finite value and takes the first real one.
    if (peak < value || std::isnan(peak) || (std::isinf(peak) && peak > 0)) return value;
    return peak - fall;
}

std::array<Color, kColormapSize> make_fixed_colormap() {
    std::array<Color, kColormapSize> map;
    for (std::size_t i = 0; i < kColormapSize; ++i) {
        // x runs from 0 to 1 as i goes from 0 to 255. The power keeps x small over most of the
        // map, so lightness, chroma and hue change slowly at the low end and faster near the top.
        const float x = std::pow(static_cast<float>(i) / 255.0f, 2.6f);
        map[i] = oklch_to_srgb(0.16f + 0.62f * x, 0.03f + 0.12f * x, 215.0f - 130.0f * x);
    }
    return map;
}

void split_channels(ModulesState& s, std::span<const StereoFrame> frames) {
    // clear keeps the capacity reserved in modules_state_new, so up to kScratchReserveFrames
    // frames are pushed without allocating.
    s.left_scratch.clear();
    s.right_scratch.clear();
    for (const StereoFrame& f : frames) {
        s.left_scratch.push_back(f[0]);
        s.right_scratch.push_back(f[1]);
    }
}

void compute_spectra(ModulesState& s) {
    spectrum_push(s.analyzer, s.left_scratch, s.right_scratch);
    // The peak hold follows the mono spectrum only; the left and right spectra have no hold.
    spectrum_compute(s.analyzer, SpectrumChannel::Mono, s.spectrum);
    for (std::size_t i = 0; i < kSpectrumBins; ++i)
        s.spectrum_peak[i] = hold_peak(s.spectrum_peak[i], s.spectrum[i], kSpectrumPeakFall);
    spectrum_compute(s.analyzer, SpectrumChannel::Left, s.spectrum_left);
    spectrum_compute(s.analyzer, SpectrumChannel::Right, s.spectrum_right);
}

void compute_bands(ModulesState& s, const FrequencyScale& scale) {
    for (std::size_t j = 0; j < kBandCount; ++j) {
        // At 48 kHz band 0 is bin 1 alone, so bin 0 and the bins from 1706 (20 kHz) upwards are in
        // no band.
        s.bands[j] = loudest_level(s.spectrum, band_bins(scale, j, kBandCount));
        // At 0.3 dB per update, a band peak falls 3 dB over ten updates.
        s.band_peaks[j] = hold_peak(s.band_peaks[j], s.bands[j], kBandPeakFall);
    }
}

// The axis share of row edge or centre k (row 0 at the top).
float row_share(float k) { return k * (-1.0f / kSpectrogramHeight) + 1.0f; }

// Row k reads the bin at its centre, or the loudest of the bins it spans.
void push_spectrogram_column(ModulesState& s, const FrequencyScale& scale) {
    // push drops the oldest of the eight pending columns if the drawing code has not taken them.
    // Every row of the returned slot is overwritten below, so its stale contents never show.
    SpectrogramColumn& column = s.pending_columns.push();
    // row_share(0) is 1, the top frequency, and row_share(256) is 0, 20 Hz. Each row's upper edge
    // is the previous row's lower edge, so the rows tile the axis without gaps or overlaps.
    float upper = frequency_at(scale, row_share(0.0f));
    for (std::size_t k = 0; k < kSpectrogramHeight; ++k) {
        const float row = static_cast<float>(k);
        const float lower = frequency_at(scale, row_share(row + 1.0f));
        // The centre is at share k + 0.5. Where a row is narrower than a bin, this is the bin it
        // reads.
        const std::size_t centre = frequency_bin(scale, frequency_at(scale, row_share(row + 0.5f)));
        column[k] =
            normalised_level(stretch_level(s.spectrum, bins_between(scale, lower, upper), centre));
        upper = lower;
    }
}

void take_waterfall_row(ModulesState& s, const FrequencyScale& scale) {
    const std::uint8_t p = s.update_parity;
    s.update_parity = static_cast<std::uint8_t>(p + 1);
    // The parity counts every update, frozen or not, and only odd values take a row. The first
    // update skips and the second takes, so freezing also loses the rows that fall due while
    // frozen. As a uint8 it wraps from 255 to 0, which keeps the alternation because 256 is even.
    if (p % 2 == 0 || s.waterfall_frozen) return;

    // Band k reads the bin at its centre, or the loudest of the bins it spans.
    const auto band_edge = [&](float band) {
        const float r = band / kWaterfallBands;
        // The linear axis spreads the 64 bands evenly from 20 Hz to top. The logarithmic one uses
        // the same frequency_at axis as the spectrogram.
        return s.waterfall_linear ? r * (scale.top - kLowestHz) + kLowestHz
                                  : frequency_at(scale, r);
    };
    const std::size_t h = s.waterfall_head;
    // The ring keeps levels in dB. head then advances modulo 48 and filled saturates at 48, so
    // once the ring is full the line at head is the oldest.
    WaterfallLine& line = s.waterfall_ring[h];
    for (std::size_t k = 0; k < kWaterfallBands; ++k) {
        const float band = static_cast<float>(k);
        const BinRange covered = bins_between(scale, band_edge(band), band_edge(band + 1.0f));
        const std::size_t centre = frequency_bin(scale, band_edge(band + 0.5f));
        line[k] = stretch_level(s.spectrum, covered, centre);
    }
    s.waterfall_head = (h + 1) % kWaterfallRows;
    s.waterfall_filled = std::min<std::uint64_t>(s.waterfall_filled + 1, kWaterfallRows);

    WaterfallRow& row = s.pending_rows.push();
    // ring_row is the ring index just written, 0 to 47, so the drawing code knows which line this
    // row replaces.
    row.ring_row = static_cast<std::uint32_t>(h);
    for (std::size_t k = 0; k < kWaterfallBands; ++k) row.levels[k] = normalised_level(line[k]);
}

// A non-finite sample leaves the minima and maxima alone and adds nothing
// to the sums, so one broken sample cannot mark a whole column. The extremes
// start as NaN, which the first finite sample replaces.
void accumulate_channel(float x, float& lo, float& hi, double& sum_sq) {
    if (!std::isfinite(x)) return;
    // !(lo <= x) is true while lo is NaN, so the first finite sample replaces the NaN start. After
    // that it is an ordinary minimum, and the same holds for the maximum below.
    if (!(lo <= x)) lo = x;
    if (!(hi >= x)) hi = x;
    sum_sq += static_cast<double>(x) * static_cast<double>(x);
}

void accumulate_wave(WaveAccumulator& a, float l, float r) {
    // count == 0 marks the start of a column, including the first one after a reset, which zeroes
    // the accumulator.
    if (a.count == 0) {
        a.min_left = a.max_left = a.min_right = a.max_right = std::nanf("");
        a.sum_sq_left = a.sum_sq_right = 0;
    }
    accumulate_channel(l, a.min_left, a.max_left, a.sum_sq_left);
    accumulate_channel(r, a.min_right, a.max_right, a.sum_sq_right);
    a.count += 1;
}

float finite_or_zero(float x) { return std::isfinite(x) ? x : 0.0f; }

float column_rms(double sum_sq, std::uint64_t count) {
    // count is kWaveColumnFrames whenever this runs, so non-finite samples act as zeros in the
    // mean. For example, 254 finite samples of 0.5 give 0.5 × √(254/256), and a column with none
    // gives 0.
    return std::sqrt(static_cast<float>(sum_sq / static_cast<double>(count)));
}

void take_wave_columns(ModulesState& s, std::span<const StereoFrame> frames) {
    WaveAccumulator& a = s.wave_acc;
    for (const StereoFrame& f : frames) {
        accumulate_wave(a, f[0], f[1]);
        // A column completes after exactly kWaveColumnFrames frames, however many updates that
        // takes. 300 frames give one column and leave 44 frames in the accumulator.
        if (a.count < kWaveColumnFrames) continue;
        // A column without one finite sample reads as silence.
        s.wave_history[s.wave_head] = WaveColumn{
            finite_or_zero(a.min_left),         finite_or_zero(a.max_left),
            column_rms(a.sum_sq_left, a.count), finite_or_zero(a.min_right),
            finite_or_zero(a.max_right),        column_rms(a.sum_sq_right, a.count),
        };
        // wave_head wraps at 4096 columns and wave_filled saturates there, so once full, the
        // oldest column is the one at wave_head.
        s.wave_head = (s.wave_head + 1) % kWaveColumns;
        s.wave_filled = std::min<std::uint64_t>(s.wave_filled + 1, kWaveColumns);
        a.count = 0;
    }
}

void advance_clock(ModulesState& s, std::size_t frame_count) {
    s.frames_seen += static_cast<double>(frame_count);
    const double t =
        s.position ? *s.position : s.frames_seen / std::max(usable_sample_rate(s.sample_rate), 1.0);
    // fmod keeps the sign, so a position of −0.5 s gives a window_time of −0.5. record_loudness
    // then sends that to slot 0.
    s.window_time = static_cast<float>(std::fmod(t, kWindowSeconds));
}

void record_loudness(ModulesState& s, const MeterSnapshot& snapshot) {
    // A non-finite short-term level, such as −∞ in silence, writes nothing and leaves
    // loudness_slot where it was.
    if (!std::isfinite(snapshot.short_term)) return;
    const float slot_time = s.window_time / static_cast<float>(kWindowSeconds) * kLoudnessSlots;
    // The saturating cast sends negative and NaN times to slot 0. The modulo keeps g below 240 if
    // window_time rounds up to 60.
    const std::uint64_t g = saturating_cast<std::uint64_t>(slot_time) % kLoudnessSlots;
    const LoudnessPoint point{snapshot.short_term,
                              std::fmax(snapshot.true_peak_left, snapshot.true_peak_right)};

    // u is how many slots g lies ahead of the last written slot, modulo 240. Going from 239 to 0
    // is 1, and going from 40 to 42 is 2.
    const std::uint64_t u = (g + kLoudnessSlots - s.loudness_slot) % kLoudnessSlots;
    // A step of 1 to 8 slots fills every slot passed with this point, so a slow frame rate leaves
    // no holes. The same slot (0), a jump of more than 8 slots, or a step backwards writes g
    // alone.
    if (u >= 1 && u <= kLoudnessGapSlots) {
        for (std::uint64_t i = 1; i <= u; ++i)
            s.loudness_history[(s.loudness_slot + i) % kLoudnessSlots] = point;
    } else {
        s.loudness_history[g] = point;
    }
    // The 8 slots ahead of g are blanked on every write. This keeps a gap moving just ahead of the
    // newest point around the ring, which separates it from a minute-old history.
    for (std::uint64_t i = 1; i <= kLoudnessGapSlots; ++i)
        s.loudness_history[(g + i) % kLoudnessSlots] = LoudnessPoint{};
    s.loudness_slot = g;
}

std::uint32_t sample_code(float x) {
    // NaN and ±∞ give code 0, and magnitudes above 1 clip to 1. Below 2^−23 the product truncates
    // to 0, and 0.75 gives bits 22 and 21.
    const float magnitude = std::isfinite(x) ? std::min(std::fabs(x), 1.0f) : 0.0f;
    return saturating_cast<std::uint32_t>(magnitude * kFullScaleCode);
}

// Lighting a cell is idempotent, so the bits of all samples are gathered
// first: a branch per bit and sample would mispredict on noise.
void take_bit_activity(ModulesState& s, std::span<const StereoFrame> frames) {
    std::uint32_t seen = 0;
    for (const StereoFrame& f : frames) seen |= sample_code(f[0]) | sample_code(f[1]);
    // Bit b lights cell 23 − b, so 1.0 lights cell 0 and 2^−23 lights cell 23.
    for (std::size_t b = 0; b < kBitCells; ++b)
        if (seen & (std::uint32_t{1} << b)) s.bit_activity[kBitCells - 1 - b] = 1.0f;
    for (float& a : s.bit_activity) a *= kBitDecay;
}

}  // namespace

// For example, −53 dB gives (−53 + 96) / 86 = 0.5, while −∞ clamps to 0 and +∞ to 1.
float normalised_level(float db) noexcept { return std::clamp((db + 96.0f) / 86.0f, 0.0f, 1.0f); }

SpectrogramCells spectrogram_cells_new() {
    // 512 columns × 256 rows, filled so that unwritten cells read as kNoLevel and opaque black.
    constexpr std::size_t kCells = kSpectrogramColumns * kSpectrogramHeight;
    return {std::vector<float>(kCells, kNoLevel),
            std::vector<Color>(kCells, color_opaque(0, 0, 0))};
}

// The spectra, holds, bands and waterfall lines start at kNoLevel, so each peak hold takes its
// first real value. The scratch lists are reserved here so that later updates need not grow them.
ModulesState modules_state_new() {
    ModulesState s;
    s.analyzer = spectrum_new(kAnalyzerConfig);
    s.spectrum.fill(kNoLevel);
    s.spectrum_peak.fill(kNoLevel);
    s.spectrum_left.fill(kNoLevel);
    s.spectrum_right.fill(kNoLevel);
    s.left_scratch.reserve(kScratchReserveFrames);
    s.right_scratch.reserve(kScratchReserveFrames);
    s.bands.fill(kNoLevel);
    s.band_peaks.fill(kNoLevel);
    s.fixed_colormap = make_fixed_colormap();
    for (WaterfallLine& line : s.waterfall_ring) line.fill(kNoLevel);
    return s;
}

void modules_update(ModulesState& s, std::span<const StereoFrame> frames,
                    const MeterSnapshot& snapshot, bool position_valid, double sample_rate,
                    double position) noexcept {
    s.sample_rate = sample_rate;
    // A position flagged valid but not finite is dropped, and advance_clock then counts frames
    // instead.
    s.position = position_valid && std::isfinite(position) ? std::optional(position) : std::nullopt;
    split_channels(s, frames);
    compute_spectra(s);

    // The scale is rebuilt every update from the given rate, so a rate change applies immediately.
    // An unusable rate reads as 48 kHz.
    const FrequencyScale scale = frequency_scale(s.sample_rate, kSpectrumBins);
    // The bands, the spectrogram column and the waterfall row all read the mono spectrum just
    // computed, so they must follow compute_spectra.
    compute_bands(s, scale);
    push_spectrogram_column(s, scale);
    take_waterfall_row(s, scale);

    take_wave_columns(s, frames);
    // advance_clock must run before record_loudness, which places the point by window_time.
    advance_clock(s, frames.size());
    record_loudness(s, snapshot);
    take_bit_activity(s, frames);
}

// Histories, holds and pending feeds are cleared. waterfall_head, wave_history's contents and the
// spectrogram texture stay, and the clear flags tell the drawing code to blank what it shows.
void modules_state_reset(ModulesState& s) noexcept {
    s.loudness_history.fill(LoudnessPoint{});
    s.window_time = 0;
    s.wave_head = 0;
    s.wave_filled = 0;
    // A zero count makes the next frame start a fresh column.
    s.wave_acc = WaveAccumulator{};
    s.frames_seen = 0;
    s.loudness_slot = 0;
    for (WaterfallLine& line : s.waterfall_ring) line.fill(kNoLevel);
    s.waterfall_filled = 0;
    s.pending_rows.clear();
    s.waterfall_clear = true;
    s.pending_columns.clear();
    s.spectrogram_clear = true;
    s.spectrum_peak.fill(kNoLevel);
    s.band_peaks.fill(kNoLevel);
    s.levels_display.peak_hold.fill(kNoLevel);
    s.loudness_display.hold_momentary = kNoLevel;
    s.loudness_display.hold_short_term = kNoLevel;
    s.short_term_ring.clear();
}

}  // namespace ostrel
