#pragma once
// What the panels read each frame, built once per frame by the editor's
// draw for the grid and every panel. All references are valid for the call.
namespace ostrel {

struct MeterSnapshot;
struct SampleHistory;
struct Theme;
struct ReferenceTarget;
struct FileAnalysis;

struct PanelContext {
    const MeterSnapshot& snapshot;  // the newest
    const SampleHistory& history;   // read by the Scope and the Goniometer
    const Theme& theme;             // the frame's palette
    const ReferenceTarget* target;  // the selected target, or none
    double sample_rate;             // the sample-rate cell's value
    const FileAnalysis* analysis;   // the loaded file's analysis, or none
};

}  // namespace ostrel
