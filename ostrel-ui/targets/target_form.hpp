#pragma once
// The targets window's form: the editable copy of a target (the draft), how
// a draft starts, and how Save turns it into a target or into the message
// that says why not.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/result.hpp"
#include "ostrel-targets/loudness_mode.hpp"
#include "ostrel-targets/reference_target.hpp"

namespace ostrel {

struct InstanceState;
struct PanelOutput;

inline constexpr float kToleranceMinLu = 0.1f;
inline constexpr float kToleranceMaxLu = 6.0f;
inline constexpr float kDefaultToleranceLu = 1.0f;

inline constexpr const char* kNumbersMessage = "LUFS / true peak must be numbers (or empty)";
inline constexpr const char* kEmptyNameMessage = "name must not be empty";

struct TargetDraft {
    std::string id;  // empty for a new target or a copy; the edited target's id
    std::string name, lufs, true_peak, notes;
    std::string message;  // the last validation message; empty for none
    float tolerance_lu = kDefaultToleranceLu;
    LoudnessModeKind mode = LoudnessModeKind::Ceiling;
};

// "New target…": -14 LUFS, -1 dBTP, a ceiling, everything else empty.
TargetDraft new_target_draft();

// An editable copy of the target with its id; its source, date, loudness
// range and short-term ceiling are not carried.
TargetDraft target_draft_from(const ReferenceTarget& t);

struct NotANumber {};

// A typed LUFS or true-peak value, read the same in every locale: none when
// blank (white space at either end is dropped), else the nearest 32-bit
// float of a decimal number, one leading "+" allowed. Refused: any text left
// over ("1,5", "0x10"), "inf", "nan" and "nan(…)" in any case, and values too
// large for a 32-bit float ("1e39"); values too small for one read as zero.
Result<std::optional<float>, NotANumber> read_target_number(std::string_view text);

// The tolerance the drag shows and a target gets: inside its range, 1 LU in
// place of a value that is not a number.
float form_tolerance(float tolerance_lu);

// The user target a Save makes of the draft, or the first failing check's
// message: the numbers, then the name. A new target's id is the name's
// unique slug among `targets`.
Result<ReferenceTarget, std::string> target_form_build(const TargetDraft& draft,
                                                       std::span<const ReferenceTarget> targets);

// Save: on success an Upsert of the target goes into the output, the target
// becomes the instance's and the form closes (the draft is emptied);
// otherwise the draft keeps the message.
void target_form_save(std::optional<TargetDraft>& draft, std::span<const ReferenceTarget> targets,
                      InstanceState& instance, PanelOutput& output);

}  // namespace ostrel
