/*
 * Runs once per editor frame and compares the audio side's running count of non-finite samples
 * with the count seen at the last frame. A rise shows the notice toast or restarts its seconds,
 * unless another message holds the toast. Samples not yet logged are logged at most once per
 * kNonFiniteLogInterval.
 */
#include "ostrel-plugin/editor/non_finite_notice.hpp"

#include "framework/logger.hpp"
#include "ostrel-media/file_analysis.hpp"
#include "ostrel-plugin/editor/editor_ui_state.hpp"

namespace ostrel {

bool non_finite_notice_update(EditorUiState& editor, std::chrono::steady_clock::time_point now) {
    NonFiniteNotice& n = editor.non_finite_notice;
    const std::uint64_t total = editor.non_finite_samples->load(std::memory_order_relaxed);
    const bool arriving = total != n.seen;
    n.seen = total;
    if (arriving && (!editor.toast || editor.toast->text == kNonFiniteNoticeText))
        editor.toast = Toast{kNonFiniteNoticeText, kNonFiniteNoticeSeconds};
    // The log covers total - logged; e.g. counts 5 then 12 within a second give one line for 12
    // once the interval has passed.
    if (total != n.logged && (!n.last_log || now - *n.last_log >= kNonFiniteLogInterval)) {
        fw::log_target("ostrel_plugin")->warn("live input: {}", non_finite_text(total - n.logged));
        n.logged = total;
        n.last_log = now;
    }
    return arriving;
}

}  // namespace ostrel
