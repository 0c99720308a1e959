#pragma once
// PNG encoding of an RGBA pixel buffer in memory.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace ostrel {

// `rgba` holds width x height pixels of four 8-bit channels, straight
// alpha, rows top to bottom without padding. Result: the PNG file's bytes
// (colour type RGBA, bit depth 8), or the encoder's error text.
Result<std::vector<std::uint8_t>, std::string> png_encode_rgba(std::span<const std::uint8_t> rgba,
                                                               std::uint32_t width,
                                                               std::uint32_t height);

}  // namespace ostrel
