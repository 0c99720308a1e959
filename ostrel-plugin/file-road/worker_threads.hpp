#pragma once
// The threads of the file road (dialog, analysis, playback decode). The
// editor owns them: when it goes, each is told to stop and waited for, so no
// worker runs on while the process's exit destroys what it uses. Finished
// threads are joined as they are found.
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace ostrel {

class WorkerThreads {
  public:
    WorkerThreads() = default;
    WorkerThreads(WorkerThreads&&) noexcept = default;
    WorkerThreads& operator=(WorkerThreads&& o) noexcept;
    ~WorkerThreads();

    // Runs `body` on a new thread; `stop` asks it to end early and may be
    // called from the owner's thread at any time, also after `body`
    // returned. A thread that cannot be started is fatal.
    void start(std::function<void()> body, std::function<void()> stop);
    // Joins the threads whose body has returned.
    void reap();
    // Asks every thread to stop and waits for all of them.
    void stop_all();
    std::size_t running() const { return workers_.size(); }

  private:
    struct Worker {
        std::thread thread;
        std::function<void()> stop;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    std::vector<Worker> workers_;
};

}  // namespace ostrel
