#pragma once
// The panels' own analysis state: spectra, bands, the spectrogram and
// waterfall feeds, the waveform and loudness histories, bit activity and the
// small display states some panels keep while they draw. Owned by the
// editor's UI state; editor window thread only.
//
// modules_update runs once per editor frame with that frame's samples and
// allocates nothing (a burst beyond kScratchReserveFrames grows the scratch
// lists once). The drawing code consumes `pending_columns` (Spectrogram) and
// `pending_rows` with `waterfall_clear` (Waterfall).
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "common/stereo_frame.hpp"
#include "ostrel-dsp/snapshot.hpp"
#include "ostrel-dsp/spectrum.hpp"
#include "ostrel-ui/analysis/fixed_ring.hpp"
#include "ostrel-ui/look/color.hpp"

namespace ostrel {

inline constexpr std::size_t kSpectrumBins = 2048;  // the analyser's FFT size 4096, halved
inline constexpr std::size_t kBandCount = 31;
inline constexpr std::size_t kSpectrogramHeight = 256;
inline constexpr std::size_t kSpectrogramColumns = 512;  // texture width, used by the panel
inline constexpr std::size_t kPendingColumnsMax = 8;
inline constexpr std::size_t kColormapSize = 256;
inline constexpr std::size_t kWaterfallRows = 48;
inline constexpr std::size_t kWaterfallBands = 64;
inline constexpr std::size_t kPendingRowsMax = 16;
inline constexpr std::size_t kWaveColumns = 4096;
inline constexpr std::size_t kWaveColumnFrames = 256;
inline constexpr std::size_t kLoudnessSlots = 240;  // 60 s, a slot per 0.25 s
inline constexpr std::size_t kLoudnessGapSlots = 8;
inline constexpr std::size_t kShortTermCapacity = 1500;
inline constexpr std::size_t kBitCells = 24;
// The whole sample ring after a stall fits the scratch lists without growing.
inline constexpr std::size_t kScratchReserveFrames = 65536;

inline constexpr float kNoLevel = -std::numeric_limits<float>::infinity();

using Spectrum = std::array<float, kSpectrumBins>;
using SpectrogramColumn = std::array<float, kSpectrogramHeight>;  // row 0 the highest frequency
using WaterfallLine = std::array<float, kWaterfallBands>;

// One waterfall row on its way to the GPU: its ring row and normalised levels.
struct WaterfallRow {
    std::uint32_t ring_row = 0;
    WaterfallLine levels{};
};

// What the spectrogram texture holds, at full height: every cell's
// normalised level and colour as written, so that the texture can be drawn
// again at another height. Cell (column c, row k) is at c × 256 + k; a cell
// nothing was written to is black at kNoLevel.
struct SpectrogramCells {
    std::vector<float> levels;
    std::vector<Color> colours;
};

SpectrogramCells spectrogram_cells_new();

// Min, max and RMS of each channel over kWaveColumnFrames frames.
struct WaveColumn {
    float min_left = 0, max_left = 0, rms_left = 0;
    float min_right = 0, max_right = 0, rms_right = 0;
};

// The waveform column being built; it carries over between updates.
struct WaveAccumulator {
    double sum_sq_left = 0, sum_sq_right = 0;
    float min_left = 0, min_right = 0;
    float max_left = 0, max_right = 0;
    std::uint64_t count = 0;
};

// One 0.25 s slot of the loudness history.
struct LoudnessPoint {
    float short_term = kNoLevel;  // LUFS
    float true_peak = kNoLevel;   // dB, the decaying level
};

// The Loudness panel's bars: smoothed values, holds and hold timers (ms).
struct LoudnessDisplay {
    float smoothed_momentary = kNoLevel;
    float smoothed_short_term = kNoLevel;
    float hold_momentary = kNoLevel;
    float hold_short_term = kNoLevel;
    float hold_timer_momentary_ms = 0;
    float hold_timer_short_term_ms = 0;
};

// The Levels panel's bars, indexed left, right, mid, side.
inline constexpr std::size_t kLevelChannels = 4;
struct LevelsDisplay {
    std::array<float, kLevelChannels> smoothed_peak{kNoLevel, kNoLevel, kNoLevel, kNoLevel};
    std::array<float, kLevelChannels> smoothed_rms{kNoLevel, kNoLevel, kNoLevel, kNoLevel};
    std::array<float, kLevelChannels> peak_hold{kNoLevel, kNoLevel, kNoLevel, kNoLevel};
    std::array<float, kLevelChannels> hold_timer_ms{};
};

// The Correlation panel's smoothed readings.
struct StereoDisplay {
    float correlation = 0;
    float balance = 0;
    float width = 0;
};

struct ModulesState {
    std::optional<double> position;  // seconds; none when it was not finite
    double sample_rate = 48000.0;    // as given to the last update
    double frames_seen = 0;

    // Spectra.
    SpectrumAnalyzer analyzer;
    Spectrum spectrum{};  // Mono, dB per bin
    Spectrum spectrum_peak{};
    Spectrum spectrum_left{};
    Spectrum spectrum_right{};
    std::vector<float> left_scratch;
    std::vector<float> right_scratch;
    std::array<float, kBandCount> bands{};
    std::array<float, kBandCount> band_peaks{};

    // Spectrogram.
    std::array<Color, kColormapSize> fixed_colormap{};
    FixedRing<SpectrogramColumn, kPendingColumnsMax> pending_columns;
    std::optional<std::uint64_t> spectrogram_texture;  // a TextureRegistry id
    std::uint64_t spectrogram_column = 0;
    bool spectrogram_clear = false;
    SpectrogramCells spectrogram_cells = spectrogram_cells_new();
    std::uint32_t spectrogram_rows = 0;  // the texture's height; 0 before it exists

    // Waterfall.
    std::array<WaterfallLine, kWaterfallRows> waterfall_ring{};  // dB
    std::uint64_t waterfall_head = 0;
    std::uint64_t waterfall_filled = 0;
    FixedRing<WaterfallRow, kPendingRowsMax> pending_rows;
    bool waterfall_clear = true;
    bool waterfall_frozen = false;
    bool waterfall_linear = false;
    std::uint8_t update_parity = 0;

    // Waveform.
    std::array<WaveColumn, kWaveColumns> wave_history{};
    std::uint64_t wave_head = 0;
    std::uint64_t wave_filled = 0;
    WaveAccumulator wave_acc;

    // Loudness history.
    std::array<LoudnessPoint, kLoudnessSlots> loudness_history{};
    std::uint64_t loudness_slot = 0;
    float window_time = 0;  // seconds within the 60 s window

    // Index 0 is bit 23, the top of a 24-bit magnitude; index 23 is bit 0.
    std::array<float, kBitCells> bit_activity{};

    // Display states the panels advance while they draw.
    FixedRing<float, kShortTermCapacity> short_term_ring;
    LoudnessDisplay loudness_display;
    LevelsDisplay levels_display;
    StereoDisplay stereo_display;
};

// Everything at its initial value; allocation failure is fatal.
ModulesState modules_state_new();

// Advances every analysis by this editor frame's frames (possibly none).
// `position` is used only when `position_valid`.
void modules_update(ModulesState& s, std::span<const StereoFrame> frames,
                    const MeterSnapshot& snapshot, bool position_valid, double sample_rate,
                    double position) noexcept;

// Clears the histories and holds; the analyser, spectra, bands, bit activity,
// smoothed display values and the spectrogram texture stay.
void modules_state_reset(ModulesState& s) noexcept;

// n(v) = clamp((v + 96) / 86, 0, 1): −96 dB is 0, −10 dB is 1; NaN passes.
float normalised_level(float db) noexcept;

}  // namespace ostrel
