#pragma once
// What the frame update hands to the editor's draw each frame. All
// references are read-only and valid for the call.
#include <span>

namespace ostrel {

struct MeterSnapshot;
struct SampleHistory;
struct ReferenceTarget;
struct FileAnalysis;

struct PanelInput {
    const MeterSnapshot& snapshot;  // the newest
    const SampleHistory& history;
    // Every built-in target in document order, then the user's in stored
    // order.
    std::span<const ReferenceTarget> targets;
    double sample_rate;            // the sample-rate cell's value
    const FileAnalysis* analysis;  // the loaded file's analysis, or none
};

}  // namespace ostrel
