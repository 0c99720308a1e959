/*
 * Replaces the C allocation functions so that each call made while the calling thread is armed
 * raises a thread-local count, then forwards to glibc's own function. Arming clears the count and
 * sets the flag, and disarming clears the flag and returns the count. Both act only on the calling
 * thread. free forwards uncounted.
 */
#include "tests/support/alloc_counter.hpp"

#include <cstdlib>
#include <cerrno>

// glibc's own entry points, which the replacements below forward to.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {
// thread_local, so allocations on other threads never reach this count.
thread_local bool t_armed = false;
thread_local std::size_t t_count = 0;

void note() noexcept {
    if (t_armed) ++t_count;
}
}  // namespace

namespace ostrel::test {
void alloc_counter_arm() noexcept {
    t_count = 0;
    t_armed = true;
}
std::size_t alloc_counter_disarm() noexcept {
    t_armed = false;
    return t_count;
}
}  // namespace ostrel::test

// operator new in libstdc++ goes through malloc, so these cover it too.
extern "C" {
void* malloc(std::size_t n) {
    note();
    return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
    note();
    return __libc_calloc(n, size);
}
// Counted on every call, whatever the pointer or size.
void* realloc(void* p, std::size_t n) {
    note();
    return __libc_realloc(p, n);
}
void* memalign(std::size_t align, std::size_t n) {
    note();
    return __libc_memalign(align, n);
}
void* aligned_alloc(std::size_t align, std::size_t n) {
    note();
    return __libc_memalign(align, n);
}
int posix_memalign(void** out, std::size_t align, std::size_t n) {
    note();
    void* p = __libc_memalign(align, n);
    // On failure, *out is left untouched.
    if (p == nullptr) return ENOMEM;
    *out = p;
    return 0;
}
void free(void* p) { __libc_free(p); }
}
