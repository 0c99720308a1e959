#pragma once
// The size of an editor's window, shared between the editor, the window code
// and the state saving. Each pair is one atomic word, so it is read and
// written whole.
#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>

namespace ostrel::fw {

using WindowSize = std::pair<std::uint32_t, std::uint32_t>;

class EditorWindowState {
  public:
    EditorWindowState(std::uint32_t width, std::uint32_t height) : size_(pack(width, height)) {}

    WindowSize size() const noexcept { return unpack(size_.load()); }
    void set_size(WindowSize s) noexcept { size_.store(pack(s.first, s.second)); }

    // A size the editor asked for that the window has not taken yet.
    std::optional<WindowSize> requested_size() const noexcept {
        const std::uint64_t v = requested_.load();
        if (v == kNone) return std::nullopt;
        return unpack(v);
    }
    void set_requested_size(WindowSize s) noexcept { requested_.store(pack(s.first, s.second)); }
    // Takes the request, leaving none.
    std::optional<WindowSize> take_requested_size() noexcept {
        const std::uint64_t v = requested_.exchange(kNone);
        if (v == kNone) return std::nullopt;
        return unpack(v);
    }

    bool is_open() const noexcept { return open_.load(); }
    void set_open(bool open) noexcept { open_.store(open); }

  private:
    // Both halves at their maximum is not a size any window takes.
    static constexpr std::uint64_t kNone = ~std::uint64_t{0};
    static std::uint64_t pack(std::uint32_t w, std::uint32_t h) noexcept {
        return (std::uint64_t{w} << 32) | h;
    }
    static WindowSize unpack(std::uint64_t v) noexcept {
        return {static_cast<std::uint32_t>(v >> 32), static_cast<std::uint32_t>(v)};
    }

    std::atomic<std::uint64_t> size_;
    std::atomic<std::uint64_t> requested_{kNone};
    std::atomic<bool> open_{false};
};

}  // namespace ostrel::fw
