#pragma once
// Test-only: the glyphs a pass drew, read back from the draw lists' quads by
// where they sit in the font atlas, so a test sees the order and the forms
// of what was drawn, not only the text that was asked for.
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

namespace ostrel {

// The characters of the glyphs in `list` whose quads lie inside `within`,
// from left to right, as UTF-8. Blank glyphs (spaces) draw no quad and are
// not in it; a glyph cut by a clip rect is not either.
std::string drawn_glyphs(const ImDrawList& list, ImRect within);

// The same over every draw list of the last pass.
std::string drawn_glyphs(ImRect within);

}  // namespace ostrel
