#include "framework/open_in_time.hpp"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include <fmt/format.h>

namespace ostrel::fw {
namespace {

// How often the wait looks at the terminate flag, which it cannot wait on
// together with the helper.
constexpr auto kTerminatePoll = std::chrono::milliseconds(20);

// Shared by the caller and the helper; the last one to let go frees it.
struct Attempt {
    BackendOpener open;
    std::mutex mutex;
    std::condition_variable done;
    std::optional<BackendResult> result;
    bool abandoned = false;
};

void run_attempt(const std::shared_ptr<Attempt>& a) {
    BackendResult r = a->open();
    std::unique_lock lock(a->mutex);
    if (a->abandoned) {
        lock.unlock();
        return;  // `r` closes the late backend here, on this thread
    }
    a->result.emplace(std::move(r));
    a->done.notify_all();
}

}  // namespace

BackendResult open_in_time(BackendOpener open, std::chrono::milliseconds limit,
                           const std::atomic<bool>& terminate, const std::string& what) {
    auto attempt = std::make_shared<Attempt>();
    attempt->open = std::move(open);
    std::thread([attempt] { run_attempt(attempt); }).detach();

    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::unique_lock lock(attempt->mutex);
    while (!attempt->result) {
        if (terminate.load()) break;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) break;
        attempt->done.wait_until(lock, std::min(deadline, now + kTerminatePoll));
    }
    if (attempt->result) return std::move(*attempt->result);
    attempt->abandoned = true;
    if (terminate.load()) return Err{std::string("stopped on request")};
    return Err{fmt::format("{} did not answer within {:.1f} s", what, limit.count() / 1000.0)};
}

}  // namespace ostrel::fw
