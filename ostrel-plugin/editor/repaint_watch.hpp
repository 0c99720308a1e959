#pragma once
// Whether this frame's audio can change what the panels show, so that the
// window paints with live input and rests in steady silence. A snapshot
// that differs from the one drawn last can; new frames can until the input
// has been steady (every frame equal to the one before) for
// kSteadySettleSeconds, by which time every panel's picture of it has
// settled: the waveform's 4096 columns of 256 frames (about 22 s at
// 48 kHz), the short-term strip's 1500 frames (about 22.5 s), the
// spectrogram's 512 columns and the level holds.
#include <span>

#include "common/stereo_frame.hpp"
#include "ostrel-dsp/snapshot.hpp"

namespace ostrel {

inline constexpr double kSteadySettleSeconds = 30.0;

struct RepaintWatch {
    MeterSnapshot drawn = initial_meter_snapshot();
    StereoFrame last{0.0f, 0.0f};  // the newest frame seen
    double steady_frames = 0;      // frames since the input last changed
};

// Takes this frame's frames and snapshot into the watch; true when they may
// change the picture.
bool repaint_watch_update(RepaintWatch& watch, std::span<const StereoFrame> frames,
                          const MeterSnapshot& snapshot, double sample_rate);

}  // namespace ostrel
