#include "ostrel-plugin/update/version_label.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include "ostrel-ui/look/paint.hpp"
#include "ostrel-ui/look/text_log.hpp"
#include "ostrel-ui/look/widgets.hpp"
#include "ostrel_build_id.hpp"
#include "ostrel_version.hpp"
#include "window-bridge/ui_context.hpp"

namespace ostrel {
namespace {

// A text that acts as a link, as tall as a framed item so that it lines up
// with the row's buttons: underlined and with a hand cursor while the
// pointer is over it; true on a click.
bool text_link(const std::string& text, const char* id) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImVec2 text_size = ImGui::CalcTextSize(text.c_str());
    const bool clicked = ImGui::InvisibleButton(id, ImVec2(text_size.x, ImGui::GetFrameHeight()));
    const ImVec2 text_at(at.x, at.y + ImGui::GetStyle().FramePadding.y);
    const Color c = style_color(ImGuiCol_ButtonHovered);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddText(text_at, im_color(c), text.c_str());
    if (ImGui::IsItemHovered()) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        const float y = text_at.y + text_size.y;
        dl->AddLine(ImVec2(text_at.x, y), ImVec2(text_at.x + text_size.x, y), im_color(c));
    }
    text_log_note(text, ImRect(text_at, text_at + text_size), TextFamily::Proportional,
                  ImGui::GetFontSize(), c, TextOrigin::Button);
    return clicked;
}

}  // namespace

std::string version_text() {
    return std::string("v") + kVersion + " \u00B7 " + kBuildId + kBuildSuffix;
}

std::string update_link_text(const UpdateNotice& notice) {
    return "v" + notice.version + " available";
}

void version_label() {
    const std::optional<UpdateNotice> update = available_update();
    const std::string version = version_text();
    const std::string link = update ? update_link_text(*update) : std::string();
    ImGui::PushFont(text_font(TextFamily::Proportional, kBodyTextSize));
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const float version_width = ImGui::CalcTextSize(version.c_str()).x;
    const float link_width = update ? ImGui::CalcTextSize(link.c_str()).x : 0.0f;
    // The toolkit lays out left to right only: measure, then start where
    // the texts end at the right edge. Where the row leaves too little room,
    // the version gives way first, then the link.
    ImGui::SameLine();
    const float room = ImGui::GetWindowContentRegionMax().x - ImGui::GetCursorPosX();
    const bool show_link = update && link_width <= room;
    const float width = version_width + (show_link ? link_width + spacing : 0.0f);
    const bool show_version = width <= room;
    if (show_link || show_version) {
        const float shown = show_version ? width : link_width;
        ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - shown);
        ImGui::AlignTextToFramePadding();
    }
    if (show_link) {
        if (text_link(link, "##update-link")) ui_open_url(ui(), update->url);
        hover_text("open " + update->url);
        ImGui::SameLine();
    }
    if (show_version)
        text_label(version, kBodyTextSize, TextFamily::Proportional,
                   style_color(ImGuiCol_TextDisabled));
    ImGui::PopFont();
}

}  // namespace ostrel
