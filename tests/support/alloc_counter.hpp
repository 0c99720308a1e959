#pragma once
// Counts heap allocations made by the calling thread while armed, for tests
// that prove a realtime path allocates nothing. Not for sanitizer builds,
// which own the allocator.
#include <cstddef>

namespace ostrel::test {

// Arms counting on this thread and clears the count.
void alloc_counter_arm() noexcept;
// Stops counting on this thread; returns the allocations seen while armed.
std::size_t alloc_counter_disarm() noexcept;

// Counts the allocations of one scope: `AllocScope s; work(); EXPECT_EQ(s.stop(), 0u);`
class AllocScope {
  public:
    AllocScope() noexcept { alloc_counter_arm(); }
    ~AllocScope() { if (armed_) alloc_counter_disarm(); }
    std::size_t stop() noexcept { armed_ = false; return alloc_counter_disarm(); }

  private:
    bool armed_ = true;
};

}  // namespace ostrel::test
