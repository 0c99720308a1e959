#pragma once
// The failures of file analysis and playback decoding. The display text is
// what the user sees.
#include <cstdint>
#include <string>
#include <system_error>
#include <variant>

namespace ostrel {

struct MediaError {
    // The file could not be opened; carries the system's error.
    struct Open {
        std::error_code error;
    };
    // The decoding library refused the file; carries its text.
    struct Decode {
        std::string text;
    };
    // The track's rate is below what the loudness filters serve; carries it.
    struct UnsupportedRate {
        std::uint32_t sample_rate;
    };
    struct NoTrack {};
    struct Cancelled {};
    struct NoAudio {};

    std::variant<Open, Decode, UnsupportedRate, NoTrack, Cancelled, NoAudio> value;
};

std::string media_error_display(const MediaError& e);

// The UnsupportedRate error for a track at `sample_rate`.
MediaError unsupported_rate(std::uint32_t sample_rate);

// What an Open failure carries for a path that names no regular file (a
// FIFO, a device, a directory): its message is "not a regular file".
std::error_code not_a_regular_file() noexcept;

}  // namespace ostrel
