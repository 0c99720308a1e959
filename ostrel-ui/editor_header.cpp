/*
 * Draws the editor's header row and the over-target badge with ImGui, placing each item by setting
 * the screen cursor and reserving its rect with an invisible Dummy, then painting it through a
 * Painter made for that rect. editor_header reads the cursor and available width once, then lays
 * out the logo, the name and the separator from left to right, each starting after the previous
 * item's right edge plus item spacing. When the snapshot fails the target, it right-aligns the
 * badge. The logo texture is registered on first use and cached in per-context UI memory, and the
 * badge dot's alpha follows a sine of the context's last time.
 */
#include "ostrel-ui/editor_header.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include <imgui.h>
#include <imgui_internal.h>

#include "common/saturate.hpp"
#include "ostrel-dsp/snapshot.hpp"
#include "ostrel-targets/compliance.hpp"
#include "ostrel-ui/look/logo.hpp"
#include "ostrel-ui/look/paint.hpp"
#include "ostrel-ui/look/theme.hpp"
#include "window-bridge/ui_context.hpp"

namespace ostrel {
namespace {

constexpr float kRowHeight = 24.0f;
// The logo's aspect ratio at a height of 20 points.
constexpr float kLogoDrawHeight = 20.0f;
// The width keeps the logo image's pixel aspect ratio at the fixed draw height.
constexpr float kLogoDrawWidth = kLogoDrawHeight * float(kLogoWidth) / float(kLogoHeight);
constexpr float kNameSize = 15.0f;
constexpr float kSeparatorWidth = 9.0f;
const ImVec2 kBadgeSize{112.0f, 20.0f};
constexpr float kBadgeRadius = 10.0f;
constexpr std::uint8_t kBadgeFillAlpha = 26;
constexpr float kBadgeTextSize = 9.5f;
constexpr float kPulsePeriod = 1.6f;  // seconds
constexpr float kPulseRadius = 3.0f;

// The logo texture, registered once per GUI context.
std::uint64_t logo_texture(UiContext& ui) {
    // The slot is keyed by this string in the context's memory and starts empty, so registration
    // happens only on the first call.
    auto& handle = ui_memory<std::optional<std::uint64_t>>(ui, "kelvarin-logo-tex");
    if (!handle) {
        // The registry takes straight alpha; the renderer's blend premultiplies.
        handle =
            texture_register(ui.textures, logo_image(), TextureFilter::Linear, "kelvarin-logo");
    }
    return *handle;
}

// Lays out an item of `size` at `at` and gives its rect.
ImRect place(ImVec2 at, ImVec2 size) {
    ImGui::SetCursorScreenPos(at);
    // The Dummy reserves the space, so ImGui's layout and content size account for the item.
    ImGui::Dummy(size);
    return ImRect(at, at + size);
}

bool fails_target(const ReferenceTarget& target, const MeterSnapshot& s) {
    // The fourth measurement field is left empty.
    const LoudnessMeasurement m{s.integrated, s.true_peak_max, s.loudness_range, std::nullopt};
    const auto report = target_compliance(target, m);
    // No report, or any verdict other than Fail, counts as passing.
    return report && report->verdict == ComplianceVerdict::Fail;
}

// 76 to 255 and back over the pulse period.
std::uint8_t pulse_alpha(float t) {
    // 6.2831855 is 2π, so one full cycle takes kPulsePeriod; at t = 0.4 s the sine peaks and wave
    // is 1, giving 255, while at t = 1.2 s wave is 0, giving 0.3 × 255 = 76.5.
    const float wave = std::sin(t * 6.2831855f / kPulsePeriod) * 0.5f + 0.5f;
    return saturating_cast<std::uint8_t>(std::clamp((wave * 0.7f + 0.3f) * 255.0f, 0.0f, 255.0f));
}

}  // namespace

void editor_header(const Theme& theme, const ReferenceTarget* target,
                   const MeterSnapshot& snapshot) {
    UiContext& ui = ostrel::ui();
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float right = origin.x + ImGui::GetContentRegionAvail().x;
    const ImRect row(origin, ImVec2(right, origin.y + kRowHeight));
    const Painter p = painter_for(row);

    const ImRect logo_space = place(origin, ImVec2(kLogoDrawWidth, kRowHeight));
    // This centres the logo vertically, so with a 24-point row and a 20-point logo it sits 2
    // points below the top.
    const ImVec2 logo_min(logo_space.Min.x, logo_space.GetCenter().y - kLogoDrawHeight / 2);
    paint_image(p, logo_texture(ui),
                ImRect(logo_min, logo_min + ImVec2(kLogoDrawWidth, kLogoDrawHeight)), ImVec2(0, 0),
                ImVec2(1, 1), theme.text);

    const float name_x = logo_space.Max.x + spacing + 2.0f;
    const ImVec2 name_size = text_size("OSTREL", kNameSize, TextFamily::SgBold);
    // The text is centred on the row by half its measured height.
    const ImRect name = place(ImVec2(name_x, row.GetCenter().y - name_size.y / 2), name_size);
    paint_text(p, name.Min, TextAnchor::LeftTop, "OSTREL", kNameSize, theme.accent,
               TextFamily::SgBold);

    const ImRect sep =
        place(ImVec2(name.Max.x + spacing, origin.y), ImVec2(kSeparatorWidth, kRowHeight));
    // The line runs down the middle of the 9-point slot, 4.5 points in.
    const float sep_x = sep.GetCenter().x;
    paint_line(p, ImVec2(sep_x, sep.Min.y), ImVec2(sep_x, sep.Max.y), 1.0f, theme.grid_strong);

    if (target && fails_target(*target, snapshot)) {
        // The badge's right edge meets the region's right edge, and at 20 points high it sits 2
        // points below the row's top.
        ImGui::SetCursorScreenPos(
            ImVec2(right - kBadgeSize.x, row.GetCenter().y - kBadgeSize.y / 2));
        overtarget_badge(theme);
    }
    // The row ends below its full height whatever was placed in it.
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy(ImVec2(row.GetWidth(), kRowHeight));
}

void overtarget_badge(const Theme& theme) {
    UiContext& ui = ostrel::ui();
    const ImRect r = place(ImGui::GetCursorScreenPos(), kBadgeSize);
    const Painter p = painter_for(r);
    paint_rect(p, r, kBadgeRadius, at_alpha(theme.danger, kBadgeFillAlpha),
               Stroke{1.0f, theme.danger});
    const float cy = r.GetCenter().y;
    // The pulse phase comes from the context's last frame time.
    const auto t = static_cast<float>(ui.last_time);
    // The dot's centre is 11 points in, and the label starts at 20, clear of the dot's 3-point
    // radius.
    paint_circle(p, ImVec2(r.Min.x + 11.0f, cy), kPulseRadius,
                 at_alpha(theme.danger, pulse_alpha(t)));
    paint_text(p, ImVec2(r.Min.x + 20.0f, cy), TextAnchor::LeftCenter, "OVER TARGET",
               kBadgeTextSize, theme.danger, TextFamily::SgBold);
    ui_request_repaint(ui);
}

}  // namespace ostrel
