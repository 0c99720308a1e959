#pragma once
// Two user targets, one of each loudness mode, as the targets window makes
// them.
#include "ostrel-targets/reference_target.hpp"

namespace ostrel::test {

inline ReferenceTarget user_ceiling_target() {
    ReferenceTarget t;
    t.id = "my-master";
    t.name = "My \"loud\" master";
    t.lufs = -9.5f;
    t.true_peak_max_dbtp = -0.8f;
    t.notes = "Line one\nline two\ttabbed \u2212 \u00b1";
    t.source = "user";
    return t;
}

inline ReferenceTarget user_center_target() {
    ReferenceTarget t;
    t.id = "radio";
    t.name = "Radio";
    t.lufs = -23.0f;
    t.mode = LoudnessMode::center(1.5f);
    t.lra_range_lu = std::array<float, 2>{4.0f, 12.5f};
    t.short_term_max_lufs = -18.0f;
    t.source = "user";
    return t;
}

}  // namespace ostrel::test
