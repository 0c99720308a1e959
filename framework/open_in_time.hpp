#pragma once
// Opening an audio backend with a time limit: a server that is stopped or a
// device that does not answer can hold the opening call for ever, and no
// signal ends it.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "common/result.hpp"
#include "framework/backend.hpp"

namespace ostrel::fw {

using BackendResult = Result<std::unique_ptr<Backend>, std::string>;

// Owns everything it uses: it may outlive the caller.
using BackendOpener = std::function<BackendResult()>;

// Runs `open` on a helper thread and waits until it returns, `limit` has
// passed or `terminate` is set; `what` names who did not answer in the
// error ("the JACK server"). A helper that is given up on keeps to itself:
// when its call returns at last it closes what it opened, and it touches
// nothing of the caller's.
BackendResult open_in_time(BackendOpener open, std::chrono::milliseconds limit,
                           const std::atomic<bool>& terminate, const std::string& what);

}  // namespace ostrel::fw
