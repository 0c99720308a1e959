#pragma once
// Bounded single-producer single-consumer queue. Storage is allocated once at
// construction; push and pop never allocate, lock or wait. A push into a full
// ring is refused, so the newest item is the one lost.
#include <atomic>
#include <cstddef>
#include <memory>
#include <utility>

namespace ostrel::fw {

template <class T>
class SpscRing {
  public:
    explicit SpscRing(std::size_t capacity)
        : capacity_(capacity), slots_(std::make_unique<T[]>(capacity + 1)) {}

    SpscRing(const SpscRing&) = delete;
    SpscRing& operator=(const SpscRing&) = delete;

    std::size_t capacity() const noexcept { return capacity_; }

    // Producer only. False when the ring is full (the item is dropped).
    bool push(const T& item) noexcept {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        const std::size_t next = advance(tail);
        if (next == head_cache_) {
            head_cache_ = head_.load(std::memory_order_acquire);
            if (next == head_cache_) return false;
        }
        slots_[tail] = item;
        tail_.store(next, std::memory_order_release);
        return true;
    }

    // Consumer only. False when the ring is empty.
    bool pop(T& out) noexcept {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_cache_) {
            tail_cache_ = tail_.load(std::memory_order_acquire);
            if (head == tail_cache_) return false;
        }
        out = slots_[head];
        head_.store(advance(head), std::memory_order_release);
        return true;
    }

    // Either side; exact only when the other side is idle.
    std::size_t size() const noexcept {
        const std::size_t head = head_.load(std::memory_order_acquire);
        const std::size_t tail = tail_.load(std::memory_order_acquire);
        return tail >= head ? tail - head : tail + capacity_ + 1 - head;
    }

  private:
    std::size_t advance(std::size_t i) const noexcept { return i == capacity_ ? 0 : i + 1; }

    static constexpr std::size_t kLine = 64;
    const std::size_t capacity_;
    std::unique_ptr<T[]> slots_;  // capacity + 1: one slot stays empty to tell full from empty
    alignas(kLine) std::atomic<std::size_t> head_{0};
    alignas(kLine) std::size_t tail_cache_ = 0;  // consumer's copy of tail_
    alignas(kLine) std::atomic<std::size_t> tail_{0};
    alignas(kLine) std::size_t head_cache_ = 0;  // producer's copy of head_
};

// The two ends of one shared ring; each end belongs to one thread.
template <class T>
class SpscProducer {
  public:
    explicit SpscProducer(std::shared_ptr<SpscRing<T>> ring) : ring_(std::move(ring)) {}
    bool push(const T& item) noexcept { return ring_->push(item); }

  private:
    std::shared_ptr<SpscRing<T>> ring_;
};

template <class T>
class SpscConsumer {
  public:
    explicit SpscConsumer(std::shared_ptr<SpscRing<T>> ring) : ring_(std::move(ring)) {}
    bool pop(T& out) noexcept { return ring_->pop(out); }
    std::size_t size() const noexcept { return ring_->size(); }

  private:
    std::shared_ptr<SpscRing<T>> ring_;
};

template <class T>
std::pair<SpscProducer<T>, SpscConsumer<T>> make_spsc_ring(std::size_t capacity) {
    auto ring = std::make_shared<SpscRing<T>>(capacity);
    return {SpscProducer<T>(ring), SpscConsumer<T>(ring)};
}

}  // namespace ostrel::fw
