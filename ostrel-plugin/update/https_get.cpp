/*
 * Fetches a URL over HTTPS, including up to five HTTPS redirects, into a string, with a time limit
 * and a body size cap. Another thread can cancel it. https_get drives one easy handle through a
 * multi handle. run publishes that multi handle in the HttpsAbort under its lock, so https_abort
 * can set the flag and wake the wait. take_body enforces the cap, and keep_going ends the transfer
 * once abort is requested. Failures come back as text: the size overrun, libcurl's error buffer,
 * or its generic message for the code.
 */
#include "ostrel-plugin/update/https_get.hpp"

#include <curl/curl.h>

#include <memory>

#include <fmt/format.h>

namespace ostrel {
namespace {

struct Transfer {
    // Accumulates the response body; it never grows past max_body_bytes.
    std::string body;
    std::size_t max_body_bytes = 0;
    bool too_large = false;
    const HttpsAbort* abort = nullptr;
};

std::size_t take_body(char* data, std::size_t size, std::size_t count, void* user) {
    Transfer& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    // Written as a subtraction so body.size() + n cannot overflow. With a cap of 1000, 900 bytes
    // held and a 200-byte chunk, 200 > 100 marks the body too large.
    if (n > t.max_body_bytes - t.body.size()) {
        t.too_large = true;
        return 0;  // ends the transfer with a write error
    }
    t.body.append(data, n);
    return n;
}

int keep_going(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A nonzero return makes libcurl abort the transfer.
    return static_cast<Transfer*>(user)->abort->requested.load() ? 1 : 0;
}

struct EasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct MultiDeleter {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using Multi = std::unique_ptr<CURLM, MultiDeleter>;

void set_options(CURL* c, const std::string& url, const HttpsLimits& limits, Transfer& t,
                 char* error_text) {
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    // Makes HTTP error statuses of 400 and above fail instead of returning their body.
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    // Keeps libcurl from using signals, which matters when called off the main thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.timeout.count()));
    // Lets libcurl refuse early when the size is announced; take_body catches bodies whose size is
    // not known in advance.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_body_bytes));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, take_body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, keep_going);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_text);
}

// Runs the transfer until it ends or is aborted; the abort wakes the wait.
CURLcode run(CURLM* multi, CURL* easy, HttpsAbort& abort) {
    curl_multi_add_handle(multi, easy);
    {
        std::lock_guard lock(abort.lock);
        // Published only after the handle is added, so a wakeup from https_abort reaches a multi
        // handle that has work.
        abort.waiting = multi;
    }
    int running = 1;
    // The flag is checked each round, so an abort ends the loop within one poll.
    while (running && !abort.requested.load()) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) break;
        // Waits for activity for up to 1000 ms; curl_multi_wakeup cuts the wait short.
        if (running) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    {
        std::lock_guard lock(abort.lock);
        abort.waiting = nullptr;
    }
    // Kept as the result when no DONE message arrives, for example after an abort or a perform
    // error.
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    int left = 0;
    // The message queue is drained fully before the handle is removed.
    while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
        if (m->msg == CURLMSG_DONE && m->easy_handle == easy) result = m->data.result;
    }
    curl_multi_remove_handle(multi, easy);
    return result;
}

}  // namespace

void https_abort(HttpsAbort& abort) {
    // The flag is set before the lock, so a run that has not registered yet still sees it in its
    // loop.
    abort.requested.store(true);
    std::lock_guard lock(abort.lock);
    if (abort.waiting) curl_multi_wakeup(static_cast<CURLM*>(abort.waiting));
}

Result<std::string, std::string> https_get(const std::string& url, const HttpsLimits& limits,
                                           HttpsAbort& abort) {
    // Initialized once per process; a failure is reported on every call.
    static const CURLcode kGlobalInit = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (kGlobalInit != CURLE_OK) return Err{std::string(curl_easy_strerror(kGlobalInit))};
    const Easy easy(curl_easy_init());
    const Multi multi(curl_multi_init());
    if (!easy || !multi) return Err{std::string("the HTTP client cannot be set up")};
    Transfer t{{}, limits.max_body_bytes, false, &abort};
    char error_text[CURL_ERROR_SIZE] = {};
    set_options(easy.get(), url, limits, t, error_text);
    const CURLcode rc = run(multi.get(), easy.get(), abort);
    // Either this file's cap or libcurl's announced-size check means an oversized body.
    if (t.too_large || rc == CURLE_FILESIZE_EXCEEDED) {
        return Err{fmt::format("the answer is larger than {} bytes", limits.max_body_bytes)};
    }
    if (rc != CURLE_OK) {
        // Prefers libcurl's detailed error text when it was filled.
        return Err{error_text[0] ? std::string(error_text) : std::string(curl_easy_strerror(rc))};
    }
    return std::move(t.body);
}

}  // namespace ostrel
