#pragma once
// The hand-offs from the audio callback to the editor: the newest meter
// snapshot through three slots, and the analysed frames through a ring.
#include <cstddef>

#include "common/stereo_frame.hpp"
#include "framework/spsc_ring.hpp"
#include "framework/triple_slot.hpp"
#include "ostrel-dsp/snapshot.hpp"

namespace ostrel {

using SnapshotWriter = fw::TripleSlotWriter<MeterSnapshot>;
using SnapshotReader = fw::TripleSlotReader<MeterSnapshot>;

// About 1.4 s at 48 kHz; when the editor falls behind, new frames are dropped.
inline constexpr std::size_t kSampleRingFrames = 65536;
using SampleProducer = fw::SpscProducer<StereoFrame>;
using SampleConsumer = fw::SpscConsumer<StereoFrame>;

}  // namespace ostrel
