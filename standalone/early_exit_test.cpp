// The help, the version and a refused option answer before anything else:
// a damaged "audio.json", which a start-up would read and warn about, stays
// unread, and no plug-in is made.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "standalone/standalone_main.hpp"
#include "tests/support/temp_home.hpp"

namespace ostrel {
namespace {

TEST(EarlyExit, HelpVersionAndRefusedOptionsTouchNoSettings) {
    const struct {
        const char* arg;
        bool succeeds;
        const char* printed;  // on standard output when it succeeds, else on standard error
    } cases[] = {
        {"--help", true, "--backend"},
        {"--version", true, "Ostrel "},
        {"--no-such-option", false, "--no-such-option"},
        {"--sample-rate=0", false, "--sample-rate"},
    };
    for (const auto& c : cases) {
        const test::TempHome home;
        std::filesystem::create_directories(home.config());
        std::ofstream(home.config() / "audio.json") << "{damaged";
        bool made = false;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = standalone_run({"ostrel", c.arg},
                                          [&] {
                                              made = true;
                                              return std::make_unique<OstrelPlugin>();
                                          },
                                          {});
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status == 0, c.succeeds) << c.arg << " gave " << status;
        EXPECT_NE((c.succeeds ? out : err).find(c.printed), std::string::npos)
            << c.arg << ": out " << out << "; err " << err;
        EXPECT_EQ(err.find("audio.json"), std::string::npos) << c.arg << ": " << err;
        EXPECT_FALSE(made) << c.arg;
    }
}

}  // namespace
}  // namespace ostrel
