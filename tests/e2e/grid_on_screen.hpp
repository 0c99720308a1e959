#pragma once
// Where the panel grid's cards are in the window, as the packer places them
// for a layout and width, anchored at the first panel's dumped title; and
// whether every visible panel's title was drawn where its card is.
#include <string>
#include <vector>

#include "ostrel-core/layout_state.hpp"
#include "tests/e2e/screen_texts.hpp"

namespace ostrel::e2e {

struct CardOnScreen {
    PanelKind kind;
    PixelRect card;     // the card's rectangle
    PixelRect content;  // where the panel draws, below the title row
    PixelRect title;    // the title's dumped rectangle
};

struct GridOnScreen {
    std::vector<CardOnScreen> cards;  // in placement order
    std::string mismatch;             // empty when every title is where its card is
};

// `width` is the grid's available width in points.
GridOnScreen grid_on_screen(const ScreenTexts& texts, const LayoutState& layout, float width);

}  // namespace ostrel::e2e
