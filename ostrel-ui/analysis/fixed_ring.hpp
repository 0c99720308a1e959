#pragma once
// A ring of at most N values, oldest first, that drops its oldest value
// instead of growing: the panels' queues and histories never allocate.
#include <array>
#include <cstddef>

namespace ostrel {

template <class T, std::size_t N>
struct FixedRing {
    static_assert(N > 0);
    static constexpr std::size_t kCapacity = N;

    std::array<T, N> slots{};
    std::size_t first = 0;  // slot of the oldest value
    std::size_t count = 0;

    std::size_t size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }
    void clear() noexcept { first = count = 0; }

    // i = 0 is the oldest value; i must be below size().
    T& operator[](std::size_t i) noexcept { return slots[(first + i) % N]; }
    const T& operator[](std::size_t i) const noexcept { return slots[(first + i) % N]; }

    // Appends a slot (dropping the oldest value when full) and returns it for
    // the caller to fill; its previous contents are unspecified.
    T& push() noexcept {
        if (count == N) {
            first = (first + 1) % N;
            count -= 1;
        }
        count += 1;
        return (*this)[count - 1];
    }
    void push(const T& value) noexcept { push() = value; }

    // Removes the oldest value; the ring must not be empty.
    void pop_front() noexcept {
        first = (first + 1) % N;
        count -= 1;
    }
};

}  // namespace ostrel
