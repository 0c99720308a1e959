// Started with standard descriptors closed, as some launchers and service
// managers start programs (`ostrel 2>&-`), through the launcher or as
// `ostrel-app` itself: the window opens and draws, and SIGTERM ends the
// program with status 0. The X connection once took descriptor 2, and the
// log's lines went into it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/dummy_window_program.hpp"
#include "tests/e2e/screen_texts.hpp"
#include "tests/e2e/x11_screen.hpp"

namespace ostrel::e2e {
namespace {

struct Case {
    const char* name;
    const char* program;
    std::vector<int> closed;
};

const Case kCases[] = {
    {"launcher_stderr", "ostrel", {2}},          {"launcher_stdout_stderr", "ostrel", {1, 2}},
    {"launcher_stdin", "ostrel", {0}},           {"app_stderr", "ostrel-app", {2}},
    {"app_stdout_stderr", "ostrel-app", {1, 2}}, {"app_stdin", "ostrel-app", {0}},
};

class ClosedDescriptors : public ::testing::TestWithParam<Case> {};

TEST_P(ClosedDescriptors, WindowDrawsAndSigtermEndsIt) {
    const Case& k = GetParam();
    X11Screen screen;
    ASSERT_TRUE(screen.open()) << "needs an X server (run under xvfb-run)";
    DummyWindowProgram ostrel(k.program, k.closed);
    ASSERT_TRUE(ostrel.window(screen)) << ostrel.output();
    ASSERT_TRUE(dumps_pass(ostrel.dump())) << ostrel.output();
    EXPECT_TRUE(ostrel.ends_cleanly_on_sigterm()) << ostrel.output();
}

INSTANTIATE_TEST_SUITE_P(Table, ClosedDescriptors, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::e2e
