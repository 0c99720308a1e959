#pragma once
// How wide the card's texts are drawn: each code point's advance in the
// font the renderer takes it from, the first font of the text's family list
// (as fontconfig sorts it) that has a glyph for it.
#include <memory>
#include <string_view>

namespace ostrel {

// The card's two family lists, as its document names them.
inline constexpr std::string_view kCardSans = "Space Grotesk, Helvetica, Arial, sans-serif";
inline constexpr std::string_view kCardMono = "JetBrains Mono, Menlo, monospace";

// One text's font as the document gives it.
struct CardFace {
    std::string_view families;  // the font-family list, as in the document; a constant
    bool bold = false;
    double size = 0;            // font-size, pixels
    double letter_spacing = 0;  // pixels after each character that advances
};

// The fonts fontconfig offers for the card's faces, opened once and kept
// for the measurer's lifetime. Registers the bundled faces first, as the
// renderer sees them.
class CardTextWidth {
  public:
    CardTextWidth();
    ~CardTextWidth();
    CardTextWidth(const CardTextWidth&) = delete;
    CardTextWidth& operator=(const CardTextWidth&) = delete;

    // The pixels `c` adds to a line in `face`. Direction controls, joiners
    // and the like add nothing; a control character counts as the U+FFFD
    // the document has in its place, and a code point no font has as one
    // em, about the box the renderer draws for it.
    double advance(const CardFace& face, char32_t c);

  private:
    struct Fonts;
    std::unique_ptr<Fonts> fonts_;
};

}  // namespace ostrel
