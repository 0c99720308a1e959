#pragma once
// One record of the meter's readings, and the 16-entry ring the meter keeps
// them in until the audio callback drains it. Both ends of the ring are used
// on the audio callback thread only; snapshots leave it by value.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>

namespace ostrel {

// Levels in dB (−120 floor), loudness in LUFS (−∞ when undefined), LU.
struct MeterSnapshot {
    std::uint64_t overs_left;
    std::uint64_t overs_right;
    float true_peak_left;
    float true_peak_right;
    float rms_left;
    float rms_right;
    float sample_peak_left;
    float sample_peak_right;
    float momentary;
    float short_term;
    float integrated;
    float loudness_range;
    float true_peak_max_left;
    float true_peak_max_right;
    float true_peak_max;
    float rms_mid;
    float rms_side;
    float peak_mid;
    float peak_side;
    float crest;
    float plr;  // NaN when integrated is not finite
    float correlation;
    std::uint8_t channels;
};

static_assert(sizeof(MeterSnapshot) == 104);
static_assert(std::is_trivially_copyable_v<MeterSnapshot>);

// What the meter reads before any audio: silence.
MeterSnapshot initial_meter_snapshot() noexcept;

inline constexpr std::size_t kSnapshotSlots = 16;

// The oldest waiting snapshot is at read_index, the k-th at
// (read_index + k) mod 16.
struct SnapshotRing {
    std::array<MeterSnapshot, kSnapshotSlots> slots{};
    std::size_t read_index = 0;
    std::size_t count = 0;
};

// Appends s; a full ring drops its oldest snapshot rather than growing.
inline void snapshot_ring_push(SnapshotRing& r, const MeterSnapshot& s) noexcept {
    if (r.count == kSnapshotSlots) {
        r.read_index = (r.read_index + 1) % kSnapshotSlots;
        r.count = kSnapshotSlots - 1;
    }
    r.slots[(r.read_index + r.count) % kSnapshotSlots] = s;
    r.count += 1;
}

// Takes the oldest waiting snapshot, or nothing when none waits.
inline std::optional<MeterSnapshot> snapshot_ring_take(SnapshotRing& r) noexcept {
    if (r.count == 0) return std::nullopt;
    const MeterSnapshot s = r.slots[r.read_index];
    r.read_index = (r.read_index + 1) % kSnapshotSlots;
    r.count -= 1;
    return s;
}

}  // namespace ostrel
