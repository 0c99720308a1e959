#pragma once
// The editor's first row: the logo, "OSTREL", a separator and, at the right
// end while the live measurement fails the selected target, the pulsing
// "OVER TARGET" badge.
namespace ostrel {

struct Theme;
struct ReferenceTarget;
struct MeterSnapshot;

// One row 24 points high from the layout cursor across the region. Checks
// the snapshot's integrated loudness, true-peak maximum and loudness range
// against `target` (none: no badge).
void editor_header(const Theme& theme, const ReferenceTarget* target,
                   const MeterSnapshot& snapshot);

// The badge, 112 x 20 points at the layout cursor. While it is shown the
// editor repaints every frame so the pulse keeps moving.
void overtarget_badge(const Theme& theme);

}  // namespace ostrel
