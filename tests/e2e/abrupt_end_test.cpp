// The real program ended from outside just after a change that waits for
// the defaults' save interval: by SIGHUP (its terminal closed), or by losing
// its X display (another client kills its connection or destroys its
// window). It says why in one line, and defaults.json holds the change.
#include <gtest/gtest.h>
#include <signal.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <regex>

#include "ostrel-core/instance_state.hpp"
#include "tests/e2e/screen_texts.hpp"
#include "tests/e2e/supervised_child.hpp"
#include "tests/e2e/wait_until.hpp"
#include "tests/e2e/x11_screen.hpp"
#include "tests/support/temp_dir.hpp"

namespace ostrel::e2e {
namespace {

enum class End { Hangup, ClientKilled, WindowDestroyed };

struct Case {
    const char* name;
    End end;
    int status;
    const char* log;  // a regular expression the output must hold
};

const Case kCases[] = {
    {"hangup", End::Hangup, 0, "SIGHUP received while running; stopping"},
    {"client_killed", End::ClientKilled, 1,
     "the connection to the X display is lost; writing the pending defaults and ending"},
    {"window_destroyed", End::WindowDestroyed, 1,
     "the X display refused request [0-9.]+ with Bad[A-Za-z]+ \\(resource 0x[0-9a-f]+\\); "
     "writing the pending defaults and ending"},
};

class AbruptEnd : public ::testing::TestWithParam<Case> {
  protected:
    std::filesystem::path defaults() const { return dir.path() / "config/ostrel/defaults.json"; }
    std::filesystem::path dump() const { return dir.path() / "dump.txt"; }
    // Whether defaults.json holds the zoom `percent`.
    bool saved(int percent) const {
        std::ifstream in(defaults());
        const auto s =
            instance_state_from_json(std::string(std::istreambuf_iterator<char>(in), {}));
        return s && std::abs(s->ui_zoom * 100 - float(percent)) < 0.5f;
    }
    // Clicks "A+" and waits for the dump to show `percent`. The pointer comes
    // from the screen's corner, outside the window: xdotool waits for a
    // move, which a click where the pointer already is would never make.
    bool zoom_to(int percent, const WindowGeometry& at) {
        const auto now = read_screen_texts(dump());
        const ScreenText* plus = now ? now->find("A+") : nullptr;
        const std::string shown = std::to_string(percent) + "%";
        return plus && pointer_move(0, 0) &&
               pointer_click(at.x + int(plus->rect.cx()), at.y + int(plus->rect.cy())) &&
               wait_until(shown + " on screen", 30s, [&] {
                   const auto t = read_screen_texts(dump());
                   return t && t->find(shown);
               });
    }

    test::TempDir dir;
    X11Screen screen;
};

TEST_P(AbruptEnd, SaysWhyAndKeepsTheChangeStillWaitingToBeSaved) {
    const Case& k = GetParam();
    ASSERT_TRUE(screen.open()) << "needs an X server (run under xvfb-run)";
    const auto env = environment_with({{"HOME", dir.path().string()},
                                       {"XDG_CONFIG_HOME", (dir.path() / "config").string()},
                                       {"OSTREL_TEXT_DUMP", dump().string()},
                                       {"OSTREL_NO_UPDATE_CHECK", "1"}});
    SupervisedChild ostrel({OSTREL_BINARY, "--backend", "dummy"}, env, dir.path() / "ostrel.log");
    ASSERT_TRUE(ostrel.started());
    const auto window = screen.find_window("Ostrel", 60s);
    ASSERT_TRUE(window) << ostrel.output();
    const auto at = screen.geometry(*window);
    ASSERT_TRUE(at);
    ASSERT_TRUE(wait_until("the top bar in a dump", 30s, [&] {
        const auto t = read_screen_texts(dump());
        return t && t->find("A+") && t->find("100%");
    })) << ostrel.output();

    // The first change after a save is saved at once, the next one only
    // when the save interval (2 s) has run out: step until one is seen on
    // screen and not yet saved.
    int percent = 100;
    for (;;) {
        ASSERT_LT(percent, 200) << "every zoom step was saved before it could be ended";
        ASSERT_TRUE(wait_until("the zoom " + std::to_string(percent) + "% saved", 30s,
                               [&] { return saved(percent); }));
        percent += 10;
        ASSERT_TRUE(zoom_to(percent, *at)) << ostrel.output();
        if (!saved(percent)) break;
    }
    switch (k.end) {
        case End::Hangup:
            ostrel.signal(SIGHUP);
            break;
        case End::ClientKilled:
            ASSERT_TRUE(screen.kill_client(*window));
            break;
        case End::WindowDestroyed:
            ASSERT_TRUE(screen.destroy(*window));
            break;
    }
    const auto status = ostrel.wait_exit(30s);
    ASSERT_TRUE(status) << "still running 30 s later:\n" << ostrel.output();
    EXPECT_EQ(*status, k.status) << ostrel.output();
    EXPECT_TRUE(std::regex_search(ostrel.output(), std::regex(k.log))) << ostrel.output();
    EXPECT_TRUE(saved(percent)) << "the step to " << percent << "% is lost";
}

INSTANTIATE_TEST_SUITE_P(Table, AbruptEnd, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::e2e
