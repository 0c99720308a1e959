// The compliance check and the processing advisor against the built-ins.
#include "ostrel-targets/compliance.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ostrel-targets/advisor.hpp"
#include "ostrel-targets/builtin_targets.hpp"

namespace ostrel {
namespace {

// The integrated loudness is -inf until a gated block exists. NaN stands for a value that is not a
// number.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// The built-ins are parsed once into a function-local static. An unknown id throws, so a typo
// fails the test instead of returning a reference to nothing.
const ReferenceTarget& builtin(const std::string& id) {
    static const auto kBuiltins = builtin_targets();
    for (const auto& t : kBuiltins) {
        if (t.id == id) return t;
    }
    throw std::runtime_error("no built-in " + id);
}

// The target has no lufs and no true peak, so target_compliance returns none for it whatever the
// measurement.
ReferenceTarget range_only(float low, float high) {
    ReferenceTarget t;
    t.id = std::string("range");
    t.name = std::string("Range");
    t.lra_range_lu = std::array<float, 2>{low, high};
    return t;
}

// A first_amount of 0 means the first deviation's amount is not checked.
struct ComplianceCase {
    const char* name;
    ReferenceTarget target;
    LoudnessMeasurement m;
    std::optional<ComplianceVerdict> verdict;  // nothing = no report
    std::vector<DeviationKind> kinds;
    float first_amount = 0.0f;
};

TEST(Compliance, Cases) {
    using K = DeviationKind;
    using V = ComplianceVerdict;
    // These are copies of Spotify extended with a range and a short-term ceiling, which no
    // built-in carries.
    ReferenceTarget with_lra = builtin("spotify");
    with_lra.lra_range_lu = std::array<float, 2>{4.0f, 9.0f};
    ReferenceTarget with_short = builtin("spotify");
    with_short.short_term_max_lufs = -10.0f;
    // Worked rows. Spotify at -14.05 and -1.05 is inside the 0.1 slack. At -13.5 it is 0.5 over
    // the ceiling. For EBU, -30 is 7 under, minus the 0.5 tolerance gives 6.5, and a peak of 0 is
    // 1 over. For cd-master a peak of 0 against -0.3 is 0.3 over. A short-term maximum of -9.8 is
    // 0.2 over -10 and fails, while -9.91 is inside the slack. A range of 9 passes because the
    // bounds are inclusive. A NaN range passes because both comparisons are false.
    const ComplianceCase cases[] = {
        {"spotify within slack", builtin("spotify"), {-14.05f, -1.05f, {}, {}}, V::Pass, {}},
        {"spotify too loud",
         builtin("spotify"),
         {-13.5f, -2.0f, {}, {}},
         V::Fail,
         {K::TooLoud},
         0.5f},
        {"ceiling has no floor", builtin("spotify"), {-20.0f, -3.0f, {}, {}}, V::Pass, {}},
        {"ebu too loud", builtin("ebu-r128"), {-22.3f, -2.0f, {}, {}}, V::Fail, {K::TooLoud}, 0.2f},
        {"ebu too quiet",
         builtin("ebu-r128"),
         {-23.7f, -2.0f, {}, {}},
         V::Warn,
         {K::TooQuiet},
         0.2f},
        {"ebu inside", builtin("ebu-r128"), {-22.45f, -2.0f, {}, {}}, V::Pass, {}},
        {"quiet and peaks over",
         builtin("ebu-r128"),
         {-30.0f, 0.0f, {}, {}},
         V::Fail,
         {K::TooQuiet, K::TruePeakOver},
         6.5f},
        {"cd master peak only",
         builtin("cd-master"),
         {-8.0f, 0.0f, {}, {}},
         V::Fail,
         {K::TruePeakOver},
         0.3f},
        {"no gated block yet",
         builtin("spotify"),
         {-kInf, -0.5f, {}, {}},
         V::Fail,
         {K::TruePeakOver},
         0.5f},
        {"nothing to compare", builtin("spotify"), {-kInf, kNan, 5.0f, {}}, std::nullopt, {}},
        {"range only target", range_only(4.0f, 9.0f), {-14.0f, -1.0f, 12.0f, {}}, std::nullopt, {}},
        {"range bound is inside", with_lra, {-15.0f, -2.0f, 9.0f, {}}, V::Pass, {}},
        {"range outside warns",
         with_lra,
         {-15.0f, -2.0f, 9.01f, {}},
         V::Warn,
         {K::LoudnessRangeOutside},
         9.01f},
        {"range not a number", with_lra, {-15.0f, -2.0f, kNan, {}}, V::Pass, {}},
        {"short term over", with_short, {-15.0f, -2.0f, {}, -9.8f}, V::Fail, {K::ShortTermOver}},
        {"short term in slack", with_short, {-15.0f, -2.0f, {}, -9.91f}, V::Pass, {}},
    };
    for (const ComplianceCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto report = target_compliance(c.target, c.m);
        ASSERT_EQ(report.has_value(), c.verdict.has_value());
        if (!report) continue;
        EXPECT_EQ(report->verdict, *c.verdict);
        std::vector<DeviationKind> kinds;
        for (const Deviation& d : report->deviations) kinds.push_back(d.kind);
        EXPECT_EQ(kinds, c.kinds);
        // The amounts come from float subtraction, for example -22.3 minus -23 is not exactly 0.2,
        // hence the near comparison.
        if (!kinds.empty() && c.first_amount != 0.0f) {
            EXPECT_NEAR(report->deviations[0].amount, c.first_amount, 1e-5f);
        }
    }
}

// Cd-master has no lufs, so only the true-peak delta exists: -1 minus -0.3 gives -0.7. With no
// integrated loudness, the peak at -3 still runs the peak test and makes a report. Then the range
// 5 outside [1, 2] adds one deviation carrying the measured range and the bounds.
TEST(Compliance, DeltasArePresentExactlyWhenTheirTestRan) {
    auto peak_only = target_compliance(builtin("cd-master"), {-8.0f, -1.0f, {}, {}});
    ASSERT_TRUE(peak_only);
    EXPECT_FALSE(peak_only->loudness_delta);
    EXPECT_FLOAT_EQ(peak_only->true_peak_delta.value(), -0.7f);

    auto both = target_compliance(builtin("spotify"), {-15.0f, -3.0f, {}, {}});
    ASSERT_TRUE(both);
    // Exact equality holds because the expected value is the same float subtraction the code
    // performs.
    EXPECT_EQ(both->loudness_delta, -15.0f - -14.0f);
    EXPECT_EQ(both->true_peak_delta, -3.0f - -1.0f);

    auto range = target_compliance(range_only(1.0f, 2.0f), {-15.0f, -3.0f, 5.0f, {}});
    EXPECT_FALSE(range);

    ReferenceTarget lra = builtin("cd-master");
    lra.lra_range_lu = std::array<float, 2>{1.0f, 2.0f};
    auto outside = target_compliance(lra, {{}, -3.0f, 5.0f, {}});
    ASSERT_TRUE(outside);
    ASSERT_EQ(outside->deviations.size(), 1u);
    EXPECT_EQ(outside->deviations[0],
              (Deviation{DeviationKind::LoudnessRangeOutside, 5.0f, 1.0f, 2.0f}));
}

struct AdvisorCase {
    float loudness, true_peak, target_loudness, target_true_peak;
    AdvisorVerdict verdict;
    AdvisorSeverity severity;
};

// Boundary rows. A peak of -0.11 is above the -0.1 clip line's low side, and 0.89 over -1 gives a
// bit hot. A peak of -0.8 is 3.2 over -4, which is too hot. A peak of -0.9 is exactly 3.0 over
// -3.9, so a bit hot. A peak of -0.5 is exactly 0.5 over -1, so good. A NaN peak trips no peak
// rule even against -4.
TEST(Advisor, Cases) {
    using V = AdvisorVerdict;
    using S = AdvisorSeverity;
    const AdvisorCase cases[] = {
        {-14.0f, -0.1f, -14.0f, -1.0f, V::SourceClipping, S::Bad},
        {-30.0f, 2.0f, -14.0f, -1.0f, V::SourceClipping, S::Bad},
        {-14.0f, -0.11f, -14.0f, -1.0f, V::ABitHot, S::Warn},
        {-21.0f, -1.4f, -14.0f, -1.0f, V::QuietSource, S::Warn},
        {-11.0f, -2.0f, -14.0f, -1.0f, V::LouderThanTarget, S::Warn},
        {-12.0f, -2.0f, -14.0f, -1.0f, V::GoodToGo, S::Ok},
        {-11.5f, -2.0f, -14.0f, -1.0f, V::GoodToGo, S::Ok},
        {-14.0f, -0.8f, -14.0f, -4.0f, V::TooHot, S::Bad},
        {-14.0f, -0.9f, -14.0f, -3.9f, V::ABitHot, S::Warn},
        {-14.0f, -0.5f, -14.0f, -1.0f, V::GoodToGo, S::Ok},
        {-20.0f, -2.0f, -14.0f, -1.0f, V::GoodToGo, S::Ok},
        {-20.01f, -2.0f, -14.0f, -1.0f, V::QuietSource, S::Warn},
        {-14.0f, kNan, -14.0f, -1.0f, V::GoodToGo, S::Ok},
        {kNan, -3.0f, -14.0f, -1.0f, V::GoodToGo, S::Ok},
        {-14.0f, kNan, -14.0f, -4.0f, V::GoodToGo, S::Ok},
    };
    for (const AdvisorCase& c : cases) {
        // The rows have no names, so the trace prints the four inputs.
        SCOPED_TRACE(::testing::Message() << c.loudness << " " << c.true_peak << " "
                                          << c.target_loudness << " " << c.target_true_peak);
        EXPECT_EQ(advisor_evaluate(c.loudness, c.true_peak, c.target_loudness, c.target_true_peak),
                  (AdvisorResult{c.verdict, c.severity}));
    }
    EXPECT_EQ(advisor_verdict_text(V::TooHot), "Too hot");
    EXPECT_EQ(advisor_verdict_text(V::ABitHot), "A bit hot");
    EXPECT_EQ(advisor_verdict_text(V::SourceClipping), "Source clipping");
    EXPECT_EQ(advisor_verdict_text(V::QuietSource), "Quiet source");
    EXPECT_EQ(advisor_verdict_text(V::LouderThanTarget), "Louder than target");
    EXPECT_EQ(advisor_verdict_text(V::GoodToGo), "Good to go");
}

}  // namespace
}  // namespace ostrel
