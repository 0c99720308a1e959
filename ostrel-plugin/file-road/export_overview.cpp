/*
 * Renders the loaded file's Overview card and saves it beside the source file. The theme and
 * target id are copied out under the instance lock and turned into a card style. The SVG is then
 * built and, unless the format is "svg", rasterised to PNG. Finally the bytes are written and the
 * outcome is left as a toast.
 */
#include "ostrel-plugin/file-road/export_overview.hpp"

#include <mutex>
#include <string>

#include "ostrel-media/path_text.hpp"
#include "ostrel-ui/look/theme.hpp"
#include "report-export/card_file.hpp"
#include "report-export/card_style.hpp"
#include "report-export/overview_png.hpp"
#include "report-export/overview_svg.hpp"

namespace ostrel {

namespace {

constexpr float kSavedSeconds = 5;
constexpr float kFailedSeconds = 6;
constexpr float kPngScale = 2;

// The first target with the id; the reference's built-in/user kind is not
// compared.
const ReferenceTarget* find_target(const std::vector<ReferenceTarget>& targets,
                                   const std::string& id) {
    for (const ReferenceTarget& t : targets) {
        if (t.id == id) return &t;
    }
    return nullptr;
}

struct CardFile {
    std::filesystem::path path;
    std::string bytes;
};

Result<CardFile, std::string> card_for(std::string_view format, const std::string& svg,
                                       const std::filesystem::path& source) {
    // Only the exact string "svg" picks SVG; any other format, empty included, renders a PNG at
    // kPngScale, twice the card's size.
    if (format == "svg") return CardFile{card_path(source, "ostrel.svg"), svg};
    auto png = render_overview_png(svg, kPngScale);
    if (!png) return Err{std::move(png).error()};
    return CardFile{card_path(source, "ostrel.png"),
                    std::string(png.value().begin(), png.value().end())};
}

}  // namespace

void export_overview(PluginParams& params, std::string_view format, EditorUiState& ui,
                     const FileAnalysis& analysis, const std::filesystem::path& source) {
    std::string theme_name, target_id;
    {
        // The lock is held only to copy the two strings; building, rendering and writing all run
        // after it is released.
        std::lock_guard lock(params.instance_mutex);
        theme_name = params.instance.theme;
        target_id = params.instance.target.id;
    }
    // find_target gives null when the selected id names no target, and the card is then built
    // without one.
    const CardStyle style =
        card_style_new(theme_by_name(theme_name), find_target(ui.targets, target_id));
    auto card = card_for(format, build_overview_svg(analysis, style), source);
    if (!card) {
        ui.toast = Toast{"export failed: " + card.error(), kFailedSeconds};
        return;
    }
    if (auto written = write_card_file(card.value().path, card.value().bytes); !written) {
        ui.toast = Toast{"export failed: " + written.error().message(), kFailedSeconds};
        return;
    }
    ui.toast = Toast{"saved " + lossy_utf8(card.value().path.filename().native()), kSavedSeconds};
}

}  // namespace ostrel
