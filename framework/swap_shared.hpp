#pragma once
// A shared value that writer threads replace while one realtime reader uses
// it without locks. The reader only ever holds a plain pointer guarded by a
// hazard slot, so it never touches a reference count and never frees: old
// values are released by the writers, once the reader no longer points at
// them. std::atomic<std::shared_ptr> is not lock-free here, hence this.
#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace ostrel::fw {

template <class T>
class SwapShared {
  public:
    SwapShared() = default;
    SwapShared(const SwapShared&) = delete;
    SwapShared& operator=(const SwapShared&) = delete;

    // Keeps the value alive and stops the reader from hazarding a new one
    // while it is held. One reader thread only; a guard is short-lived.
    class ReadGuard {
      public:
        explicit ReadGuard(SwapShared& s) noexcept : s_(s) {
            const T* p = s_.current_.load();
            for (;;) {
                s_.hazard_.store(p);
                const T* again = s_.current_.load();
                if (again == p) break;
                p = again;
            }
            value_ = p;
        }
        ~ReadGuard() { s_.hazard_.store(nullptr); }
        ReadGuard(const ReadGuard&) = delete;
        ReadGuard& operator=(const ReadGuard&) = delete;

        const T* get() const noexcept { return value_; }

      private:
        SwapShared& s_;
        const T* value_;
    };

    // Reader side.
    ReadGuard read() noexcept { return ReadGuard(*this); }

    // Writer side (any thread): install a value, or none. The previous value
    // is released here, or by a later writer call while the reader still
    // holds it.
    void store(std::shared_ptr<const T> value) {
        std::lock_guard lock(mutex_);
        current_.store(value.get());
        retired_.push_back(std::move(owner_));
        owner_ = std::move(value);
        collect_locked();
    }

    // Writer side: a counted reference to the current value.
    std::shared_ptr<const T> load() const {
        std::lock_guard lock(mutex_);
        return owner_;
    }

    // Writer side: release the old values the reader has let go of.
    void collect() {
        std::lock_guard lock(mutex_);
        collect_locked();
    }

  private:
    void collect_locked() {
        const T* held = hazard_.load();
        std::erase_if(retired_, [&](const std::shared_ptr<const T>& r) {
            return r == nullptr || r.get() != held;
        });
    }

    std::atomic<const T*> current_{nullptr};
    std::atomic<const T*> hazard_{nullptr};
    mutable std::mutex mutex_;
    std::shared_ptr<const T> owner_;
    std::vector<std::shared_ptr<const T>> retired_;
};

}  // namespace ostrel::fw
