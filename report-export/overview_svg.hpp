#pragma once
// The Overview card as an SVG document: an 860 x 600 card with the track's
// title and facts, seven measurement tiles, a verdict against the target and
// a radial plot of the track's loudness and peaks.
#include <string>

#include "ostrel-media/file_analysis.hpp"
#include "report-export/card_style.hpp"

namespace ostrel {

inline constexpr double kCardWidth = 860;
inline constexpr double kCardHeight = 600;

// One line, elements in a fixed order with their attributes in a fixed
// order, coordinates in fixed notation: the same analysis and style always
// give the same bytes on one system. Every text from the file or the target
// is cut with "…" where it would run into the plot or past its box, as
// measured in the fonts the system draws it with, then escaped.
std::string build_overview_svg(const FileAnalysis& a, const CardStyle& style);

}  // namespace ostrel
