#pragma once
// One HTTPS GET of a small document from a link that comes from outside:
// https only, redirects included; an HTTP error status fails; the body is
// capped; the whole request has a time-out; and another thread can end it
// at once. No signals are used, so it may run on any thread.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>

#include "common/result.hpp"

namespace ostrel {

struct HttpsLimits {
    std::chrono::milliseconds timeout;
    std::size_t max_body_bytes;
};

// Ends a running https_get from another thread (https_abort); once set it
// stays set, and a later https_get fails at once.
struct HttpsAbort {
    std::atomic<bool> requested{false};
    std::mutex lock;
    void* waiting = nullptr;  // the running request's multi handle
};

void https_abort(HttpsAbort& abort);

// The body of a successful answer, or why there is none.
Result<std::string, std::string> https_get(const std::string& url, const HttpsLimits& limits,
                                           HttpsAbort& abort);

}  // namespace ostrel
