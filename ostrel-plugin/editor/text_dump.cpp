/*
 * When OSTREL_TEXT_DUMP names a path, captures the text each editor frame draws and writes it
 * there as one line per entry. TextDumpFrame spans one frame. Its constructor empties the log,
 * records the pixels per point and installs the log. Its destructor uninstalls the log and, unless
 * fonts_stand_in reports true, writes the dump every kTextDumpEvery counted frames. The file is
 * written to a staging file and renamed over the target.
 */
#include "ostrel-plugin/editor/text_dump.hpp"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

namespace ostrel {
namespace {

const char* family_name(TextFamily f) {
    switch (f) {
        case TextFamily::Proportional:
            return "proportional";
        case TextFamily::Monospace:
            return "monospace";
        case TextFamily::SgBold:
            return "sg-bold";
        case TextFamily::JbmMedium:
            return "jbm-medium";
    }
    // Reached only for a value outside the four enumerators.
    return "proportional";
}

std::string one_line(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Newlines are escaped so each entry stays on one line of the dump.
        if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// A reader sees the previous dump or this one, never half of one.
void write_whole(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::path staging = path;
    staging += ".tmp";
    {
        std::ofstream out(staging, std::ios::binary | std::ios::trunc);
        out << text;
        // A failed write returns before the rename, leaving the previous dump in place.
        if (!out) return;
    }
    std::error_code ec;
    // A rename error is ignored and leaves the previous dump in place.
    std::filesystem::rename(staging, path, ec);
}

}  // namespace

std::optional<TextDump> text_dump_from_environment() {
    const char* path = std::getenv("OSTREL_TEXT_DUMP");
    // An unset or empty variable turns the dump off.
    if (path == nullptr || *path == '\0') return std::nullopt;
    return TextDump{path, {}, 1, 0};
}

std::string text_dump_format(const TextLog& log, float pixels_per_point) {
    // The first line records the scale; every coordinate below is in pixels.
    std::string out = fmt::format("ppp {}\n", pixels_per_point);
    const float s = pixels_per_point;
    for (const LoggedText& t : log.entries) {
        // Rectangles are scaled from points to pixels (min x 10 at 2 pixels per point prints
        // 20.0), and the colour prints as eight hex digits, red, green, blue and alpha.
        out += fmt::format("{:.1f} {:.1f} {:.1f} {:.1f} #{:02X}{:02X}{:02X}{:02X} {} {} {}\n",
                           t.rect.Min.x * s, t.rect.Min.y * s, t.rect.Max.x * s, t.rect.Max.y * s,
                           t.color.r, t.color.g, t.color.b, t.color.a, family_name(t.family),
                           t.size, one_line(t.text));
    }
    return out;
}

TextDumpFrame::TextDumpFrame(std::optional<TextDump>& dump, const UiContext& ui)
    : dump_(dump ? &*dump : nullptr), ui_(ui) {
    if (!dump_) return;
    dump_->log.entries.clear();
    dump_->pixels_per_point = ui_pixels_per_point(ui);
    text_log_install(&dump_->log);
}

TextDumpFrame::~TextDumpFrame() {
    if (!dump_) return;
    text_log_install(nullptr);
    // These frames return before the counter moves, so they do not count toward the interval.
    if (fonts_stand_in(ui_.fonts)) return;
    // The post-increment means the first counted frame (count 0) is written, then one in every
    // kTextDumpEvery after it.
    if (dump_->frames++ % kTextDumpEvery == 0)
        write_whole(dump_->path, text_dump_format(dump_->log, dump_->pixels_per_point));
}

}  // namespace ostrel
