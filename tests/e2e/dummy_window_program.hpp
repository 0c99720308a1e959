#pragma once
// The real program on the dummy backend as a child of a test, with a
// directory of its own for its home, its log and its text dump: started,
// its window found once it draws, and ended by SIGTERM.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/supervised_child.hpp"
#include "tests/e2e/x11_screen.hpp"
#include "tests/support/temp_dir.hpp"

namespace ostrel::e2e {

class DummyWindowProgram {
  public:
    // `program` lies beside OSTREL_BINARY ("ostrel", the launcher, or
    // "ostrel-app"); `closed` as SupervisedChild has it.
    explicit DummyWindowProgram(const std::string& program = "ostrel",
                                const std::vector<int>& closed = {});

    // Its window once it is shown and a text dump is written; none when
    // either did not come.
    std::optional<unsigned long> window(X11Screen& screen);
    const std::filesystem::path& dump() const { return dump_; }
    std::string output() const { return child_.output(); }
    // SIGTERM, and the program's end with status 0 within 30 s.
    ::testing::AssertionResult ends_cleanly_on_sigterm();

  private:
    test::TempDir dir_;
    std::filesystem::path dump_;
    SupervisedChild child_;
};

}  // namespace ostrel::e2e
