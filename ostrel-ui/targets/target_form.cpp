/*
 * Turns the targets form's text fields into a reference target and back again. A draft starts from
 * fixed defaults or from an existing target, whose numbers are written as the shortest text that
 * reads back to the same float. On Save, target_form_build reads both numbers, checks the name and
 * picks an id. target_form_save then either stores the failing check's message in the draft, or
 * queues an Upsert, points the instance at the target and empties the draft.
 */
#include "ostrel-ui/targets/target_form.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "common/white_space.hpp"
#include "ostrel-core/instance_state.hpp"
#include "ostrel-ui/panel_output.hpp"
#include "ostrel-ui/targets/target_slug.hpp"

namespace ostrel {
namespace {

constexpr const char* kNewLufs = "-14";
constexpr const char* kNewTruePeak = "-1";
constexpr const char* kUserSource = "user";

// The shortest text that reads back as the same float, without forced
// decimals ("-14", "-0.3"); empty for none.
std::string value_text(std::optional<float> v) {
    if (!v) return {};
    char buf[32];
    // to_chars with no format gives the shortest text that reads back exactly: -14.0f gives "-14"
    // and -0.3f gives "-0.3". A conversion error gives empty text.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *v);
    return ec == std::errc{} ? std::string(buf, end) : std::string{};
}

// A float too small to hold reads as zero of its sign, as the nearest float;
// one too large is refused.
Result<std::optional<float>, NotANumber> out_of_float_range(const char* first, const char* last) {
    double d = 0;
    const auto [end, ec] = std::from_chars(first, last, d);
    // The text is read again as a double. "1e-50" fits a double and is smaller than 1, so it
    // becomes a zero that keeps the sign of "-1e-50". "1e39" is not smaller than 1, and "1e400"
    // fails even as a double, so both are refused.
    if (ec != std::errc{} || end != last || !(std::fabs(d) < 1.0)) return Err{NotANumber{}};
    return std::optional<float>(std::signbit(d) ? -0.0f : 0.0f);
}

}  // namespace

TargetDraft new_target_draft() {
    TargetDraft d;
    d.lufs = kNewLufs;
    d.true_peak = kNewTruePeak;
    return d;
}

TargetDraft target_draft_from(const ReferenceTarget& t) {
    TargetDraft d;
    d.id = t.id;
    d.name = t.name;
    d.lufs = value_text(t.lufs);
    d.true_peak = value_text(t.true_peak_max_dbtp);
    d.notes = t.notes;
    d.mode = t.mode.kind;
    // Only a centred target carries a tolerance, so a ceiling's draft starts at the default if the
    // user switches it to Center.
    d.tolerance_lu =
        t.mode.kind == LoudnessModeKind::Center ? t.mode.tolerance_lu : kDefaultToleranceLu;
    return d;
}

Result<std::optional<float>, NotANumber> read_target_number(std::string_view text) {
    std::string_view t = trim_white_space(text);
    // Blank text is a success that holds no value, not a refusal.
    if (t.empty()) return std::optional<float>{};
    if (t.front() == '+') {
        t.remove_prefix(1);
        // from_chars takes a minus sign but no plus: "+-1" stays refused.
        if (t.empty() || t.front() == '-') return Err{NotANumber{}};
    }
    const char* first = t.data();
    const char* last = t.data() + t.size();
    float f = 0;
    const auto [end, ec] = std::from_chars(first, last, f);
    // Leftover text is checked first, so "1,5" is refused even though "1" parsed. from_chars
    // accepts "inf" and "nan", and the finite check below refuses them.
    if (end != last) return Err{NotANumber{}};
    // On out_of_range the value of f is not usable, so the text is read again in double range to
    // tell too small from too large.
    if (ec == std::errc::result_out_of_range) return out_of_float_range(first, last);
    if (ec != std::errc{} || !std::isfinite(f)) return Err{NotANumber{}};
    return std::optional<float>(f);
}

float form_tolerance(float tolerance_lu) {
    // NaN is handled first because std::clamp compares with <, and a NaN fails both comparisons
    // and would come back unchanged.
    if (std::isnan(tolerance_lu)) return kDefaultToleranceLu;
    return std::clamp(tolerance_lu, kToleranceMinLu, kToleranceMaxLu);
}

Result<ReferenceTarget, std::string> target_form_build(const TargetDraft& draft,
                                                       std::span<const ReferenceTarget> targets) {
    // Both numbers are read before either is tested, and the name only after that, so the numbers
    // message wins when both checks fail.
    const auto lufs = read_target_number(draft.lufs);
    const auto true_peak = read_target_number(draft.true_peak);
    if (!lufs || !true_peak) return Err{std::string(kNumbersMessage)};
    const std::string_view name = trim_white_space(draft.name);
    if (name.empty()) return Err{std::string(kEmptyNameMessage)};

    ReferenceTarget t;
    // An edited target keeps its id whatever its new name. Only a new target or a copy, whose id
    // is empty, gets a slug.
    t.id = draft.id.empty() ? unique_target_id(name, targets) : draft.id;
    t.name = name;
    t.lufs = lufs.value();
    t.mode = draft.mode == LoudnessModeKind::Center
                 ? LoudnessMode::center(form_tolerance(draft.tolerance_lu))
                 : LoudnessMode::ceiling();
    t.true_peak_max_dbtp = true_peak.value();
    t.notes = trim_white_space(draft.notes);
    t.source = kUserSource;
    t.builtin = false;
    return t;
}

void target_form_save(std::optional<TargetDraft>& draft, std::span<const ReferenceTarget> targets,
                      InstanceState& instance, PanelOutput& output) {
    if (!draft) return;
    auto built = target_form_build(*draft, targets);
    if (!built) {
        draft->message = built.error();
        return;
    }
    // The id is copied into the instance before the target is moved into the action; after the
    // move, it would be read from a moved-from target.
    instance.target = {TargetRefKind::User, built.value().id};
    output.actions.push_back({TargetAction::Upsert{std::move(built).value()}});
    // Emptying the draft closes the form. On failure the draft stays, so the message shows.
    draft.reset();
}

}  // namespace ostrel
