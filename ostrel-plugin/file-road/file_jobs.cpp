#include "ostrel-plugin/file-road/file_jobs.hpp"

#include <new>

#include "framework/logger.hpp"

namespace ostrel {

namespace {

// What Track Info notes beside the figures goes into the log as well.
void log_caveats(const FileAnalysis& a) {
    const auto log = fw::log_target("file_road");
    if (a.non_finite_samples > 0)
        log->warn("{}: {}", a.path, non_finite_text(a.non_finite_samples));
    if (auto measured = measured_channels_text(a)) log->warn("{}: {}", a.path, *measured);
}

}  // namespace

AnalysisJob analysis_job_new(std::string source_path) {
    return AnalysisJob{std::make_shared<Progress>(0), std::make_shared<CancelFlag>(false),
                       std::make_shared<AnalysisSlot>(), std::move(source_path)};
}

AnalysisOutcome analysis_take(AnalysisSlot& slot) {
    std::lock_guard guard(slot.lock);
    return std::exchange(slot.outcome, AnalysisOutcome{});
}

void analysis_job(const std::string& path, const CancelFlag& cancel, Progress& progress,
                  AnalysisSlot& slot) {
    auto result = analyze_file(path, progress, cancel);
    if (result) log_caveats(result.value());
    AnalysisOutcome outcome =
        result ? AnalysisOutcome{AnalysisOutcome::Done{std::move(result).value()}}
               : AnalysisOutcome{AnalysisOutcome::Failed{media_error_display(result.error())}};
    std::lock_guard guard(slot.lock);
    slot.outcome = std::move(outcome);
}

void playback_decode_job(const std::string& path, std::uint32_t rate, Progress& progress,
                         const CancelFlag& cancel, Sender<DecodeMessage>& result_tx) {
    // The whole track is held at the output rate: a long one can need more
    // memory than the process may have, and that ends this job, not the
    // program.
    try {
        auto result = decode_for_playback(path, rate, progress, cancel);
        if (result)
            result_tx.send(std::move(result).value());
        else
            result_tx.send(media_error_display(result.error()));
        return;
    } catch (const std::bad_alloc&) {
    }
    // Unwinding has freed what was decoded, which leaves room for the text;
    // without even that room the channel closes with no message.
    try {
        result_tx.send(std::string(kTooLongToPlayText));
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace ostrel
