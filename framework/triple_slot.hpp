#pragma once
// Latest-value exchange between one writer and one reader over three slots.
// The writer always has a free slot to fill, so neither side ever waits; the
// reader gets the most recently published value, and values published
// between two takes are overwritten unseen.
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

namespace ostrel::fw {

template <class T>
class TripleSlot {
  public:
    explicit TripleSlot(const T& initial) : slots_{initial, initial, initial} {}

    TripleSlot(const TripleSlot&) = delete;
    TripleSlot& operator=(const TripleSlot&) = delete;

    // Writer only: hand over a new value without waiting.
    void publish(const T& value) noexcept {
        slots_[write_] = value;
        const std::uint8_t prev =
            middle_.exchange(static_cast<std::uint8_t>(write_ | kFresh), std::memory_order_acq_rel);
        write_ = prev & kIndex;
    }

    // Reader only: true when a value was published since the last take; the
    // reader's slot then holds it. Either way `current()` is the newest value.
    bool take() noexcept {
        if ((middle_.load(std::memory_order_relaxed) & kFresh) == 0) return false;
        const std::uint8_t prev = middle_.exchange(read_, std::memory_order_acq_rel);
        read_ = prev & kIndex;
        return true;
    }

    // Reader only.
    const T& current() const noexcept { return slots_[read_]; }

  private:
    static constexpr std::uint8_t kIndex = 0x3;
    static constexpr std::uint8_t kFresh = 0x4;
    T slots_[3];
    std::uint8_t write_ = 0;               // writer's slot
    std::atomic<std::uint8_t> middle_{1};  // the slot in between, with the fresh mark
    std::uint8_t read_ = 2;                // reader's slot
};

// The two ends of one shared exchange; each end belongs to one thread.
template <class T>
class TripleSlotWriter {
  public:
    explicit TripleSlotWriter(std::shared_ptr<TripleSlot<T>> slot) : slot_(std::move(slot)) {}
    void publish(const T& value) noexcept { slot_->publish(value); }

  private:
    std::shared_ptr<TripleSlot<T>> slot_;
};

template <class T>
class TripleSlotReader {
  public:
    explicit TripleSlotReader(std::shared_ptr<TripleSlot<T>> slot) : slot_(std::move(slot)) {}
    // The newest published value (the initial one until the first publish).
    const T& read() noexcept {
        slot_->take();
        return slot_->current();
    }
    // True when a value was published since the last take; `current()` is
    // the newest value either way.
    bool take() noexcept { return slot_->take(); }
    const T& current() const noexcept { return slot_->current(); }

  private:
    std::shared_ptr<TripleSlot<T>> slot_;
};

template <class T>
std::pair<TripleSlotWriter<T>, TripleSlotReader<T>> make_triple_slot(const T& initial) {
    auto slot = std::make_shared<TripleSlot<T>>(initial);
    return {TripleSlotWriter<T>(slot), TripleSlotReader<T>(slot)};
}

}  // namespace ostrel::fw
