// The benchmarks' JACK server start: a server that comes up is returned, and
// a probe that blocks (as a client open does on a stale server registry) is
// ended at the limit instead of holding the benchmark for ever. Stand-in
// programs on PATH play the server and the probe.
#include "bench/jack_server.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/child_process.hpp"

namespace ostrel::bench {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Case {
    const char* name;
    const char* probe_script;
    bool started;
};

const Case kCases[] = {
    {"a_server_that_accepts_is_returned", "exit 0", true},
    {"a_probe_that_blocks_is_cut_at_the_limit", "exec sleep 600", false},
};

class StartJackServer : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("ostrel-jack-server-test-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        write_program("jackd", "exec sleep 600");
        write_program("jack_lsp", GetParam().probe_script);
        old_path_ = getenv("PATH");
        setenv("PATH", (dir_.string() + ":" + old_path_).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", old_path_.c_str(), 1);
        fs::remove_all(dir_);
    }
    void write_program(const std::string& name, const std::string& body) {
        const fs::path path = dir_ / name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(path, fs::perms::owner_all);
    }
    fs::path dir_;
    std::string old_path_;
};

TEST_P(StartJackServer, ReturnsTheServerOrFailsAtTheLimit) {
    auto server = start_jack_server("ostrel-test", {}, (dir_ / "jackd.log").string(), 2s);
    if (GetParam().started) {
        ASSERT_TRUE(server) << server.error();
        EXPECT_FALSE(ended(server.value()));
        terminate(server.value());
    } else {
        ASSERT_FALSE(server);
        EXPECT_NE(server.error().find("accepted no client within 2 s"), std::string::npos)
            << server.error();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, StartJackServer, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::bench
