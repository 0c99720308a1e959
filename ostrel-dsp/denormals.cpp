/*
 * Sets or tests the flush-to-zero and denormals-are-zero bits of the calling thread's SSE control
 * register, leaving its other bits as they were.
 */
#include "ostrel-dsp/denormals.hpp"

#include <xmmintrin.h>

namespace ostrel {

namespace {

constexpr unsigned kFlushToZero = 0x8000;
constexpr unsigned kDenormalsAreZero = 0x0040;

}  // namespace

void flush_denormals_on_this_thread() noexcept {
    _mm_setcsr(_mm_getcsr() | kFlushToZero | kDenormalsAreZero);
}

bool denormals_flushed_on_this_thread() noexcept {
    const unsigned both = kFlushToZero | kDenormalsAreZero;
    return (_mm_getcsr() & both) == both;
}

}  // namespace ostrel
