#pragma once
// Fatal invariant failures: the message goes to standard error, then abort.
// Only for programming errors that no input can cause.

namespace ostrel {

[[noreturn]] void fatal(const char* message) noexcept;

}  // namespace ostrel
