#pragma once
// What the level panels share: the meter scale from +6 to −96 dB with its
// ticks and their labels, the header of readings, the level bar, the rule by which a bar's smoothed
// value and hold follow the meter's raw readings, and the text of a loudness.
//
// The scale maps NaN and infinities to finite positions and the bar refuses
// NaN edges, so a bad reading never puts a non-finite coordinate on the
// painter.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "ostrel-ui/look/color.hpp"
#include "ostrel-ui/look/paint.hpp"
#include "ostrel-ui/panels/reading_text.hpp"

namespace ostrel {

struct Theme;

// The Loudness and Levels meters' ticks, top to bottom (dB).
inline constexpr std::array<float, 7> kMeterTicks{6, 0, -6, -12, -24, -48, -96};

// 0 at +6 dB (the top) to 1 at −96 dB (the bottom), piecewise linear between
// the ticks at 0, 1/12, 1/6, 1/4, 1/2, 3/4 and 1; values beyond either end
// clamp, NaN is 1.
float meter_frac(float db) noexcept;

// The vertical span of a meter on screen.
struct MeterSpan {
    float top = 0;
    float height = 0;
    float bottom() const noexcept { return top + height; }
    float y(float db) const noexcept { return top + meter_frac(db) * height; }
};

// A tick's label: "+6", "0", "-12".
std::string meter_tick_label(float db);

// The labels of kMeterTicks at x, each at the height of its tick. Where the
// meter is too short for all of them, they are placed from the bottom up and
// one that would overlap the last placed is left out.
void paint_meter_tick_labels(const Painter& p, MeterSpan m, float x, const Theme& theme);

// One column of the Loudness and Levels headers: a caption over a reading.
struct HeaderColumn {
    const char* caption;
    std::string reading;
    Color color;  // the reading's
};

// The header over the top of `rect`: the columns side by side, each
// rect width / count wide, and a line below them. A caption or reading that
// would run into the one before it or past the rect is left out.
void paint_reading_header(const Painter& p, const ImRect& rect,
                          std::span<const HeaderColumn> columns, const Theme& theme);

// One level bar over r at alpha a: accent2 at its top brightening down to
// accent over its upper quarter, accent below. Nothing when r is at most 0.5
// high or has no width (NaN edges included).
void meter_bar(const Painter& p, ImRect r, const Theme& theme, std::uint8_t alpha);

// The part of a follower's distance to its target covered in dt_ms at
// `rate_per_ms`: 1 − exp(−rate·dt).
float follow_gain(float rate_per_ms, float dt_ms) noexcept;

// A bar's smoothed value: the first finite reading is taken at once, later
// ones are followed by `gain`; a reading that is not finite leaves it.
void smooth_level(float& smoothed, float reading, float gain) noexcept;

// How long a peak hold stays before it falls.
inline constexpr float kHoldMs = 2000;

// A peak hold: a finite reading at or above it (or any finite reading when
// the hold is not finite) sets it and restarts its timer; otherwise it stays
// kHoldMs and then falls by fall_db_per_s.
void hold_level(float& hold, float& timer_ms, float reading, float fall_db_per_s,
                float dt_ms) noexcept;

// The GUI's time step of this frame in milliseconds; 0 when it is not a
// usable time.
float frame_ms();

// A loudness as reading_text, and "—" below the level floor too: what the
// filters leave after a signal stops (−2414 LUFS 3 s into silence, −256 LUFS
// for DC) is no loudness.
std::string loudness_text(float lufs);

}  // namespace ostrel
