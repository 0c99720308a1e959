#pragma once
// Parameter changes the editor makes, applied by the audio side between
// blocks so that an edit takes effect from the next block on.
#include <cstddef>

#include "framework/param.hpp"
#include "framework/spsc_ring.hpp"

namespace ostrel::fw {

struct ParamChange {
    Param* param = nullptr;
    float normalized = 0.0f;
};

class ParamQueue {
  public:
    explicit ParamQueue(std::size_t capacity = 1024) : ring_(capacity) {}

    // Editor side (one thread). When the queue is full the value is set at
    // once rather than lost: the values are atomics either way.
    void push(Param& param, float normalized) noexcept {
        if (!ring_.push({&param, normalized})) param.set_normalized_value(normalized);
    }

    // Audio side: applies every queued change in order.
    void apply_all() noexcept {
        ParamChange c;
        while (ring_.pop(c)) c.param->set_normalized_value(c.normalized);
    }

  private:
    SpscRing<ParamChange> ring_;
};

}  // namespace ostrel::fw
