#pragma once
// Tracks for the Overview card's tests, their facts and measurements given
// in the order the card shows them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "ostrel-media/file_analysis.hpp"

namespace ostrel {

// The facts line under the title: codec · rate · channels · length · bitrate.
struct CardFacts {
    const char* codec;
    std::uint32_t sample_rate;
    std::uint16_t channels;
    double duration;  // seconds
    std::optional<std::uint32_t> bitrate_kbps = {};
};

// The seven tiles, top to bottom.
struct CardTiles {
    double integrated, loudness_range;
    float true_peak_max, sample_peak, rms, crest, plr;
};

inline FileAnalysis card_track(std::string name, const CardFacts& f, const CardTiles& t) {
    FileAnalysis a;
    a.name = std::move(name);
    std::tie(a.codec, a.sample_rate, a.channels, a.duration, a.bitrate_kbps) =
        std::tie(f.codec, f.sample_rate, f.channels, f.duration, f.bitrate_kbps);
    std::tie(a.integrated, a.loudness_range, a.true_peak_max, a.sample_peak, a.rms, a.crest,
             a.plr) = std::tie(t.integrated, t.loudness_range, t.true_peak_max, t.sample_peak,
                               t.rms, t.crest, t.plr);
    return a;
}

// `piece` over and over, to at least `bytes` bytes: a tag far longer than
// any line of the card.
inline std::string repeated(std::string_view piece, std::size_t bytes) {
    std::string s;
    while (s.size() < bytes) s += piece;
    return s;
}

}  // namespace ostrel
