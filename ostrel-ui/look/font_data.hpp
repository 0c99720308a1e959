#pragma once
// The font files compiled into the program (generated at build time).
#include <span>

namespace ostrel::embedded {

extern const std::span<const unsigned char> kSgRegular;
extern const std::span<const unsigned char> kSgMedium;
extern const std::span<const unsigned char> kSgBold;
extern const std::span<const unsigned char> kJbmRegular;
extern const std::span<const unsigned char> kJbmMedium;
extern const std::span<const unsigned char> kDejavuSans;

}  // namespace ostrel::embedded
