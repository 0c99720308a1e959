#include "ostrel-ui/targets/targets_window.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "ostrel-targets/reference_target.hpp"
#include "ostrel-ui/look/one_line_name.hpp"
#include "ostrel-ui/look/paint.hpp"
#include "ostrel-ui/look/theme.hpp"
#include "ostrel-ui/look/widgets.hpp"
#include "ostrel-ui/look/window_style.hpp"
#include "ostrel-ui/panel_output.hpp"
#include "ostrel-ui/targets/target_row_name.hpp"
#include "window-bridge/ui_context.hpp"

namespace ostrel {
namespace {

constexpr const char* kWindowTitle = "Reference targets###ostrel-target-editor";
constexpr float kWindowWidth = 340.0f;
constexpr float kListMaxHeight = 260.0f;
constexpr float kFormColumnGap = 8.0f;
constexpr float kFormRowGap = 4.0f;
constexpr float kNumberFieldWidth = 60.0f;
constexpr float kToleranceSpeed = 0.1f;
constexpr float kWholeNameWrapWidth = 320.0f;
constexpr const char* kAbsent = "—";
constexpr const char* kFormLabels[] = {"Name", "LUFS", "Mode", "True peak", "Notes"};

std::string value_label(std::optional<float> v, int decimals) {
    if (!v || !std::isfinite(*v)) return kAbsent;
    return fmt::format("{:.{}f}", *v, decimals);
}

// Places the next item at the row's right end, `width` wide, unless the row
// already reaches past that point.
void align_right(float width) {
    const ImGuiWindow* window = ImGui::GetCurrentWindow();
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const float after = ImGui::GetItemRectMax().x - window->Pos.x + window->Scroll.x + spacing;
    ImGui::SameLine(std::max(after, ImGui::GetWindowContentRegionMax().x - width));
}

// The width of a row's buttons: "copy", or "edit" and "delete".
float target_row_actions_width(const ReferenceTarget& t) {
    if (t.builtin) return button_width("copy");
    return button_width("edit") + ImGui::GetStyle().ItemSpacing.x + button_width("delete");
}

// Laid out right to left: "copy" for a built-in target; "delete" at the far
// right and "edit" before it for a user target.
void target_row_actions(const ReferenceTarget& t, std::optional<TargetDraft>& draft,
                        PanelOutput& output) {
    align_right(target_row_actions_width(t));
    if (t.builtin) {
        if (plain_button("copy")) {
            draft = target_draft_from(t);
            draft->id.clear();
            draft->name += " (copy)";
        }
        hover_text("duplicate as an editable user target");
        return;
    }
    if (plain_button("edit")) draft = target_draft_from(t);
    ImGui::SameLine();
    if (plain_button("delete")) output.actions.push_back({TargetAction::Delete{t.id}});
}

// How far below the line's top a font's baseline lies, in points.
float ascent(const ImFont* font, float size) {
    return font && font->FontSize > 0 ? font->Ascent / font->FontSize * size : 0.0f;
}

// A small label after the last item on its line, on the baseline of the
// line's body text rather than hanging from its top. It takes one frame
// height, so the line grows no taller than its buttons.
void small_label_beside(std::string_view text, Color c) {
    ImGui::SameLine();
    ImGui::Dummy(ImVec2(text_size(text, kSmallTextSize).x, ImGui::GetFrameHeight()));
    const ImRect item(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    const float top = ImGui::GetStyle().FramePadding.y +
                      ascent(text_font(TextFamily::Proportional, kBodyTextSize), kBodyTextSize) -
                      ascent(text_font(TextFamily::Proportional, kSmallTextSize), kSmallTextSize);
    paint_text(painter_for(item), ImVec2(item.Min.x, item.Min.y + top), TextAnchor::LeftTop, text,
               kSmallTextSize, c);
}

// The whole name, on one line but wrapped, while the pointer is over the
// cut one.
void whole_name_hover_text(std::string_view name) {
    if (!ImGui::IsItemHovered()) return;
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + kWholeNameWrapWidth);
    body_label(one_line_name(name), style_color(ImGuiCol_Text));
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
}

// The name takes what room its values and buttons leave on the row.
void target_row(const ReferenceTarget& t, const Theme& theme, std::optional<TargetDraft>& draft,
                PanelOutput& output) {
    const std::string values = target_values_label(t);
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const float room = ImGui::GetContentRegionAvail().x - text_size(values, kSmallTextSize).x -
                       target_row_actions_width(t) - 2 * spacing;
    const std::string name = target_row_name(t.name, room);
    ImGui::AlignTextToFramePadding();
    body_label(name, t.builtin ? theme.text_dim : theme.text);
    if (name != one_line_name(t.name)) whole_name_hover_text(t.name);
    small_label_beside(values, theme.text_faint);
    target_row_actions(t, draft, output);
}

void target_list_row(std::span<const ReferenceTarget> targets, std::size_t i, const Theme& theme,
                     std::optional<TargetDraft>& draft, PanelOutput& output) {
    ImGui::PushID(static_cast<int>(i));
    target_row(targets[i], theme, draft, output);
    ImGui::PopID();
}

// A scroll area as tall as its rows, at most 260 points. Only the rows in
// view are laid out: a user may keep thousands of targets. The clipper
// ends its rows a row spacing below the last one, so the last row is laid
// out as any item is, and the list is as tall as its rows.
void target_list(std::span<const ReferenceTarget> targets, const Theme& theme,
                 std::optional<TargetDraft>& draft, PanelOutput& output) {
    if (targets.empty()) return;
    const float row_height = ImGui::GetFrameHeightWithSpacing();
    const float rows =
        row_height * static_cast<float>(targets.size()) - ImGui::GetStyle().ItemSpacing.y;
    ImGui::BeginChild("ostrel-target-list", ImVec2(0, std::min(rows, kListMaxHeight)));
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(targets.size() - 1), row_height);
    while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            target_list_row(targets, static_cast<std::size_t>(i), theme, draft, output);
        }
    }
    target_list_row(targets, targets.size() - 1, theme, draft, output);
    ImGui::EndChild();
}

void hint(const char* text) { small_label_beside(text, style_color(ImGuiCol_TextDisabled)); }

// The drag keeps the tolerance inside its range; a typed "nan" leaves it
// as it was.
void tolerance_drag(float& tolerance_lu) {
    tolerance_lu = form_tolerance(tolerance_lu);
    const float before = tolerance_lu;
    ImGui::SetNextItemWidth(kNumberFieldWidth);
    ImGui::DragFloat("##tolerance", &tolerance_lu, kToleranceSpeed, kToleranceMinLu,
                     kToleranceMaxLu, "%g LU", ImGuiSliderFlags_AlwaysClamp);
    if (std::isnan(tolerance_lu)) tolerance_lu = before;
}

void mode_choice(TargetDraft& d) {
    if (selectable_button("Ceiling", d.mode == LoudnessModeKind::Ceiling)) {
        d.mode = LoudnessModeKind::Ceiling;
    }
    ImGui::SameLine();
    if (selectable_button("Center ± LU", d.mode == LoudnessModeKind::Center)) {
        d.mode = LoudnessModeKind::Center;
    }
    if (d.mode != LoudnessModeKind::Center) return;
    ImGui::SameLine();
    tolerance_drag(d.tolerance_lu);
}

// Two columns, 8 points apart, rows 4 points apart.
void target_form_rows(TargetDraft& d) {
    ImGui::PushID("ostrel-target-form");
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing,
                        ImVec2(ImGui::GetStyle().ItemSpacing.x, kFormRowGap));
    float label_width = 0;
    for (const char* label : kFormLabels) {
        label_width = std::max(label_width, text_size(label, kBodyTextSize).x);
    }
    const float column = ImGui::GetCursorPosX() + label_width + kFormColumnGap;
    const Color label_color = style_color(ImGuiCol_Text);
    auto row = [&](const char* label) {
        ImGui::AlignTextToFramePadding();
        body_label(label, label_color);
        ImGui::SameLine(column);
    };

    row("Name");
    line_field("##name", d.name);
    row("LUFS");
    line_field("##lufs", d.lufs, kNumberFieldWidth);
    hint("empty = peaks only");
    row("Mode");
    mode_choice(d);
    row("True peak");
    line_field("##true-peak", d.true_peak, kNumberFieldWidth);
    hint("dBTP max, empty = none");
    row("Notes");
    line_field("##notes", d.notes);

    ImGui::PopStyleVar();
    ImGui::PopID();
}

void target_form(std::span<const ReferenceTarget> targets, std::optional<TargetDraft>& draft,
                 InstanceState& instance, PanelOutput& output, const Theme& theme) {
    ImGui::Separator();
    if (!draft->message.empty()) small_label(draft->message, theme.danger);
    target_form_rows(*draft);
    const bool save = plain_button("Save");
    ImGui::SameLine();
    const bool cancel = plain_button("Cancel");
    if (save) {
        target_form_save(draft, targets, instance, output);
    } else if (cancel) {
        draft.reset();
    }
}

}  // namespace

std::string target_values_label(const ReferenceTarget& t) {
    return value_label(t.lufs, 0) + " / " + value_label(t.true_peak_max_dbtp, 1);
}

void targets_window(std::span<const ReferenceTarget> targets, std::optional<TargetDraft>& draft,
                    InstanceState& instance, PanelOutput& output, const Theme& theme) {
    target_list(targets, theme, draft, output);
    ImGui::Separator();
    if (plain_button("New target…")) draft = new_target_draft();
    if (draft) target_form(targets, draft, instance, output, theme);
}

void reference_targets_window(std::span<const ReferenceTarget> targets, InstanceState& instance,
                              PanelOutput& output, const Theme& theme) {
    bool& open = ui_memory<bool>(ui(), kTargetEditorOpenId, false);
    if (!open) return;
    auto& draft = ui_memory<std::optional<TargetDraft>>(ui(), kTargetEditorDraftId);
    // The width is the user's once the window exists; the height follows
    // the content, which grows with the form.
    const ImGuiWindow* existing = ImGui::FindWindowByName(kWindowTitle);
    ImGui::SetNextWindowSize(ImVec2(existing ? existing->SizeFull.x : kWindowWidth, 0.0f));
    // The toolkit's padding and border, which the editor's own windows drop,
    // and the theme's opaque fill, so that no panel shows through the numbers.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImGuiStyle().WindowPadding);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, ImGuiStyle().WindowBorderSize);
    {
        const WindowStyle style(theme);
        if (ImGui::Begin(kWindowTitle, &open)) {
            targets_window(targets, draft, instance, output, theme);
        }
        ImGui::End();
    }
    ImGui::PopStyleVar(2);
}

}  // namespace ostrel
