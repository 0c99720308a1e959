#pragma once
// What the user is told while the live input brings samples that are not
// numbers, which the audio side reads as silence: the message line says so
// while they come, and the log says how many came, at most once a second.
#include <chrono>
#include <cstdint>
#include <optional>

namespace ostrel {

struct EditorUiState;

inline constexpr const char* kNonFiniteNoticeText =
    "input samples that are not numbers are read as silence";
// The notice stays this long after the last such sample was seen.
inline constexpr float kNonFiniteNoticeSeconds = 2.0f;
inline constexpr std::chrono::seconds kNonFiniteLogInterval{1};

struct NonFiniteNotice {
    std::uint64_t seen = 0;    // the audio side's count at the last frame
    std::uint64_t logged = 0;  // the count the last log line covered
    std::optional<std::chrono::steady_clock::time_point> last_log;
};

// Once per frame with the frame's time. Shows the notice on the message line
// (unless another message holds it) when samples came since the last frame,
// and logs those not logged yet once a second has passed since the last
// line. True when the window should paint.
bool non_finite_notice_update(EditorUiState& editor, std::chrono::steady_clock::time_point now);

}  // namespace ostrel
