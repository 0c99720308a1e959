/*
 * Runs the named program from beside OSTREL_BINARY on the dummy backend, with one temporary
 * directory as its home, config directory, log location and text-dump location. A test gets its
 * window only once a readable dump exists, and can check that SIGTERM ends it with status 0.
 */
#include "tests/e2e/dummy_window_program.hpp"

#include <signal.h>

#include "tests/e2e/screen_texts.hpp"
#include "tests/e2e/wait_until.hpp"

namespace ostrel::e2e {

// Members start in declaration order (dir_, dump_, child_), so the dump path exists before the
// child's environment names it.
DummyWindowProgram::DummyWindowProgram(const std::string& program, const std::vector<int>& closed)
    : dump_(dir_.path() / "dump.txt"),
      child_({(std::filesystem::path(OSTREL_BINARY).parent_path() / program).string(), "--backend",
              "dummy"},
             environment_with({{"HOME", dir_.path().string()},
                               {"XDG_CONFIG_HOME", (dir_.path() / "config").string()},
                               {"OSTREL_TEXT_DUMP", dump_.string()},
                               {"OSTREL_NO_UPDATE_CHECK", "1"}}),
             dir_.path() / "ostrel.log", closed) {}

std::optional<unsigned long> DummyWindowProgram::window(X11Screen& screen) {
    if (!child_.started()) return std::nullopt;
    const auto found = screen.find_window("Ostrel", 60s);
    // A found window alone is not enough: callers read the screen through the dump, so it must
    // also parse.
    if (!found ||
        !wait_until("a text dump", 30s, [&] { return read_screen_texts(dump_).has_value(); }))
        return std::nullopt;
    return found;
}

::testing::AssertionResult DummyWindowProgram::ends_cleanly_on_sigterm() {
    child_.signal(SIGTERM);
    const auto status = child_.wait_exit(30s);
    if (!status) return ::testing::AssertionFailure() << "still running 30 s after SIGTERM";
    if (*status != 0) return ::testing::AssertionFailure() << "ended with status " << *status;
    return ::testing::AssertionSuccess();
}

}  // namespace ostrel::e2e
