/*
 * Decides when the instance state is written as the user's defaults. A bitwise comparison with the
 * last saved copy finds changes, and floats that are not finite are replaced by their defaults
 * before writing. A countdown paces the saves from the frame loop. The last saved copy and the
 * countdown live in EditorUiState, so the per-frame tick and the write on closing share them.
 */
#include "ostrel-plugin/editor/defaults_save.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <mutex>

namespace ostrel {
namespace {

bool same_bits(float a, float b) {
    // Unlike ==, comparing bits treats a NaN as equal to itself and tells 0.0 apart from -0.0.
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

bool waterfalls_identical(const WaterfallSettings& a, const WaterfallSettings& b) {
    return same_bits(a.rotate, b.rotate) && same_bits(a.angle, b.angle) &&
           same_bits(a.projector, b.projector) && a.wall == b.wall && a.line_only == b.line_only &&
           a.linear == b.linear && a.frozen == b.frozen && same_bits(a.zoom, b.zoom);
}

void finite_or(float& value, float fallback) {
    if (!std::isfinite(value)) value = fallback;
}

}  // namespace

bool instance_states_identical(const InstanceState& a, const InstanceState& b) {
    return a.v == b.v && a.layout == b.layout && a.theme == b.theme && a.accent == b.accent &&
           a.target == b.target && a.editor_size == b.editor_size &&
           waterfalls_identical(a.waterfall, b.waterfall) &&
           a.spectro_fixed_colormap == b.spectro_fixed_colormap && same_bits(a.ui_zoom, b.ui_zoom);
}

InstanceState instance_state_for_saving(InstanceState s) {
    const InstanceState defaults;
    finite_or(s.waterfall.rotate, defaults.waterfall.rotate);
    finite_or(s.waterfall.angle, defaults.waterfall.angle);
    finite_or(s.waterfall.projector, defaults.waterfall.projector);
    finite_or(s.waterfall.zoom, defaults.waterfall.zoom);
    finite_or(s.ui_zoom, defaults.ui_zoom);
    return s;
}

DefaultsSave save_defaults_if_changed(EditorUiState& editor, const InstanceState& current) {
    // With no copy saved yet (an empty optional), any state counts as changed and is saved.
    if (editor.last_saved_instance &&
        instance_states_identical(*editor.last_saved_instance, current)) {
        return DefaultsSave::Unchanged;
    }
    // The kept copy is `current` as given, not the sanitized one, so a state holding a NaN stays
    // identical to it and is not saved again.
    if (!save_instance_defaults(instance_state_for_saving(current))) return DefaultsSave::Failed;
    editor.last_saved_instance = current;
    return DefaultsSave::Saved;
}

void defaults_save_tick(EditorUiState& editor, const InstanceState& current, float dt) {
    // Held at 0 once run out: it only has to tell that it has.
    editor.save_countdown = std::max(editor.save_countdown - dt, 0.0f);
    if (editor.save_countdown > 0) return;
    if (save_defaults_if_changed(editor, current) != DefaultsSave::Unchanged) {
        editor.save_countdown = kDefaultsSaveInterval;
    }
}

void write_pending_defaults(EditorUiState& editor, PluginParams& params) {
    // The instance is read under its lock, so the state that is compared is the same state that is
    // saved.
    std::lock_guard lock(params.instance_mutex);
    if (save_defaults_if_changed(editor, params.instance) != DefaultsSave::Unchanged) {
        editor.save_countdown = kDefaultsSaveInterval;
    }
}

}  // namespace ostrel
