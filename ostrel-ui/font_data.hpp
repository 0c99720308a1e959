#pragma once
// The font files compiled into the program (generated at build time).
#include <span>

namespace ostrel::embedded {

extern const std::span<const unsigned char> sg_regular;
extern const std::span<const unsigned char> sg_medium;
extern const std::span<const unsigned char> sg_bold;
extern const std::span<const unsigned char> jbm_regular;
extern const std::span<const unsigned char> jbm_medium;
extern const std::span<const unsigned char> dejavu_sans;

}  // namespace ostrel::embedded
