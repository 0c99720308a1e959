#include "ostrel-dsp/denormals.hpp"

#include <xmmintrin.h>

namespace ostrel {

namespace {

constexpr unsigned k_flush_to_zero = 0x8000;
constexpr unsigned k_denormals_are_zero = 0x0040;

}  // namespace

void flush_denormals_on_this_thread() noexcept {
    _mm_setcsr(_mm_getcsr() | k_flush_to_zero | k_denormals_are_zero);
}

bool denormals_flushed_on_this_thread() noexcept {
    const unsigned both = k_flush_to_zero | k_denormals_are_zero;
    return (_mm_getcsr() & both) == both;
}

}  // namespace ostrel
