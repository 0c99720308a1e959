#pragma once
// The audio callback: file playback (standalone), the position cell,
// measurement resets, metering of the chosen input, snapshots to the editor,
// and the "analyze only" mute. Realtime: allocates nothing, takes no lock
// and makes no system call.
#include <cstddef>
#include <cstdint>
#include <span>

#include "framework/plugin.hpp"
#include "ostrel-dsp/meter.hpp"
#include "ostrel-plugin/audio_exchange.hpp"
#include "ostrel-plugin/plugin_object.hpp"

namespace ostrel {

// `main` is input and output; `aux` is empty or holds the stereo sidechain.
fw::ProcessStatus process_block(PluginObject& p, fw::ChannelSpans main,
                                std::span<const fw::ChannelSpans> aux,
                                const fw::ProcessContext& context) noexcept;

// Meters `count` channels (one is fed as (x, x); beyond two are ignored) and
// pushes the metered frames into the ring, where a full ring drops them. A
// sample that is not a number is read as 0 by both; returns how many were.
std::uint64_t feed_meters(MeterEngine& meter, SampleProducer& producer, fw::ChannelSpans channels,
                          std::size_t count) noexcept;

}  // namespace ostrel
