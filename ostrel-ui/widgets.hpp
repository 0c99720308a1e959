#pragma once
// Labels and buttons placed by the layout, in the program's text styles, and
// logged like painted text. Texts are in the given colour.
#include <string_view>

#include "ostrel-ui/color.hpp"
#include "ostrel-ui/paint.hpp"

namespace ostrel {

// The toolkit's small text style: the proportional family at this size.
inline constexpr float kSmallTextSize = 10.0f;

// A label widget in the small text style; it takes a line of layout space.
void small_label(std::string_view text, Color c);

// A label in the default text style.
void body_label(std::string_view text, Color c);

// A label in the strong style: the bold family, at the default size unless
// one is given.
void strong_label(std::string_view text, Color c, float size = kBodyTextSize);

// A label of any family and size.
void text_label(std::string_view text, float size, TextFamily family, Color c);

// A button drawn as selected or as a plain label; true on a click.
bool selectable_button(const char* label, bool selected);

}  // namespace ostrel
