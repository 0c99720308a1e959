#pragma once
// From the finished block series to the loudness, level and curve fields of
// a FileAnalysis. Pure functions: no file is needed to test them.
#include <span>
#include <vector>

#include "ostrel-dsp/gating.hpp"
#include "ostrel-media/block_series.hpp"
#include "ostrel-media/file_analysis.hpp"

namespace ostrel {

// Short-term loudness per block: the mean energy of the block and the up to
// 29 before it (fewer at the start), in LUFS; -inf when not positive.
std::vector<double> short_term_series(std::span<const double> energy);

// The 400 ms gating blocks, one per block from the fourth on.
std::vector<GatingBlock> gating_blocks(std::span<const double> energy);

// At most 1440 points; each covers a run of whole blocks and holds the maxima
// of its blocks (NaN never wins).
std::vector<AnalysisPoint> analysis_curve(std::span<const double> short_term,
                                          std::span<const double> peak_db,
                                          std::span<const double> rms_db, double duration);

// Fills points, duration, integrated, loudness_range and the level fields
// from two finished accumulators with at least one block. Only full blocks
// take part in the integrated loudness and the loudness range.
void summarize_blocks(const ChannelAccumulator& left, const ChannelAccumulator& right,
                      double sample_rate, FileAnalysis& out);

}  // namespace ostrel
