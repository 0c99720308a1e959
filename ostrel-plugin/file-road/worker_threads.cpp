/*
 * Keeps one record per started thread, holding its stop callback and a shared flag that the thread
 * sets once its body returns. reap joins only threads whose flag is set. stop_all calls every stop
 * callback before joining any, so all threads wind down at once. Move assignment and destruction
 * both end in stop_all.
 */
#include "ostrel-plugin/file-road/worker_threads.hpp"

#include <system_error>

#include "common/fatal.hpp"

namespace ostrel {

WorkerThreads& WorkerThreads::operator=(WorkerThreads&& o) noexcept {
    if (this != &o) {
        stop_all();
        workers_ = std::move(o.workers_);
    }
    return *this;
}

WorkerThreads::~WorkerThreads() { stop_all(); }

void WorkerThreads::start(std::function<void()> body, std::function<void()> stop) {
    auto finished = std::make_shared<std::atomic<bool>>(false);
    // Reserving before spawning lets the push_back below succeed without allocating, so a running
    // thread is never left unrecorded; a joinable std::thread destroyed that way would call
    // std::terminate.
    workers_.reserve(workers_.size() + 1);  // a started thread is always kept
    try {
        std::thread t([body = std::move(body), finished] {
            body();
            finished->store(true);
        });
        workers_.push_back({std::move(t), std::move(stop), std::move(finished)});
    } catch (const std::system_error&) {
        fatal("failed to spawn thread");
    }
}

void WorkerThreads::reap() {
    std::erase_if(workers_, [](Worker& w) {
        if (!w.finished->load()) return false;
        w.thread.join();
        return true;
    });
}

void WorkerThreads::stop_all() {
    for (Worker& w : workers_) w.stop();
    for (Worker& w : workers_) w.thread.join();
    workers_.clear();
}

}  // namespace ostrel
