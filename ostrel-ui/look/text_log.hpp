#pragma once
// A record of every text the panels paint or lay out, for tests that read a
// frame's words and where they landed. Off unless a log is installed; when
// off, drawing only checks one pointer. Noting a text also asks for its
// glyphs (text_glyphs_note).
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "ostrel-ui/look/color.hpp"
#include "ostrel-ui/look/paint.hpp"

namespace ostrel {

enum class TextOrigin : std::uint8_t { Painted, Label, Button };

struct LoggedText {
    std::string text;
    ImRect rect;  // points
    TextFamily family = TextFamily::Proportional;
    float size = 0;  // points
    Color color;
    TextOrigin origin = TextOrigin::Painted;
};

struct TextLog {
    std::vector<LoggedText> entries;
};

// Installs `log` for this thread (null switches logging off).
void text_log_install(TextLog* log);
TextLog* text_log_current();

inline void text_log_note(std::string_view text, ImRect rect, TextFamily family, float size,
                          Color color, TextOrigin origin) {
    text_glyphs_note(text);
    if (TextLog* log = text_log_current()) {
        log->entries.push_back({std::string(text), rect, family, size, color, origin});
    }
}

}  // namespace ostrel
