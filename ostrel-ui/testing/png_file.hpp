#pragma once
// Test-only: an RGBA image into a PNG file, alpha kept.
#include <cstdint>
#include <span>
#include <string>

#include "common/result.hpp"

namespace ostrel {

// Straight RGBA, top row first.
Result<Unit, std::string> write_png(const std::string& path, std::uint32_t width,
                                    std::uint32_t height, std::span<const std::uint8_t> rgba);

}  // namespace ostrel
