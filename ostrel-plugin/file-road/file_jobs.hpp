#pragma once
// The analysis and playback-decode jobs: what the editor holds while one
// runs, and the thread bodies. Workers share only their progress counter
// (per mille), their cancel flag, and the slot or channel their result
// arrives through.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <variant>

#include "ostrel-media/file_analysis.hpp"
#include "ostrel-media/playback.hpp"
#include "ostrel-plugin/file-road/job_channel.hpp"

namespace ostrel {

using Progress = std::atomic<std::uint32_t>;
using CancelFlag = std::atomic<bool>;

struct AnalysisOutcome {
    struct Pending {};
    struct Failed {
        std::string text;  // the error's display text
    };
    struct Done {
        FileAnalysis analysis;
    };
    std::variant<Pending, Failed, Done> value;
};

struct AnalysisSlot {
    std::mutex lock;
    AnalysisOutcome outcome;
};

struct AnalysisJob {
    std::shared_ptr<Progress> progress;
    std::shared_ptr<CancelFlag> cancel;
    std::shared_ptr<AnalysisSlot> slot;
    // The path as the dialog gave it: raw bytes, not necessarily UTF-8.
    std::string source_path;
};

// What the decode thread sends: the buffer, or the error's display text.
using DecodeMessage = std::variant<PlaybackBuffer, std::string>;

struct PlaybackDecodeJob {
    Receiver<DecodeMessage> result_rx;
    std::shared_ptr<Progress> progress;
    std::shared_ptr<CancelFlag> cancel;
};

// A job with progress 0, cancel false and a Pending slot.
AnalysisJob analysis_job_new(std::string source_path);

// Takes the slot's outcome, leaving Pending in its place.
AnalysisOutcome analysis_take(AnalysisSlot& slot);

// What the decode job sends when the decoded track does not fit in memory.
inline constexpr const char* kTooLongToPlayText =
    "the file is too long to play in the memory at hand";

// Thread bodies. The decode job sends kTooLongToPlayText when memory for
// the track cannot be had.
void analysis_job(const std::string& path, const CancelFlag& cancel, Progress& progress,
                  AnalysisSlot& slot);
void playback_decode_job(const std::string& path, std::uint32_t rate, Progress& progress,
                         const CancelFlag& cancel, Sender<DecodeMessage>& result_tx);

}  // namespace ostrel
