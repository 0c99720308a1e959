#pragma once
// Flush-to-zero and denormals-are-zero for the calling thread's SSE
// arithmetic. IIR filters and decays fading into silence otherwise spend
// their time on subnormal numbers, which cost many times a normal operation.
// Call once at the start of the audio thread.

namespace ostrel {

void flush_denormals_on_this_thread() noexcept;

// Whether both modes are set on the calling thread.
bool denormals_flushed_on_this_thread() noexcept;

}  // namespace ostrel
