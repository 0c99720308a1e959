// A child's line read whole: split over writes, cut short by an end of
// file, or never coming.
#include "bench/child_process.hpp"

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>
#include <future>
#include <thread>

namespace ostrel::bench {
namespace {

using namespace std::chrono_literals;

struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    ~Pipe() {
        for (int fd : fds)
            if (fd >= 0) close(fd);
    }
    void write_text(const char* text) {
        ASSERT_EQ(write(fds[1], text, std::strlen(text)), ssize_t(std::strlen(text)));
    }
    bool drained() const {
        int queued = 0;
        return ioctl(fds[0], FIONREAD, &queued) == 0 && queued == 0;
    }
};

// Xvfb writes its display number and the newline apart: the line is not
// done once the first write has been read.
TEST(ReadLine, WaitsForTheNewlineAcrossWrites) {
    Pipe p;
    p.write_text("1");
    auto line = std::async(std::launch::async, [&] { return read_line(p.fds[0], 60s); });
    while (!p.drained()) std::this_thread::yield();
    p.write_text("2\n");
    const auto got = line.get();
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(got.value(), "12");
}

TEST(ReadLine, FailsOnAnEndOfFileBeforeTheNewline) {
    Pipe p;
    p.write_text("3");
    close(p.fds[1]);
    p.fds[1] = -1;
    const auto got = read_line(p.fds[0], 60s);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), "it ended after \"3\"");
}

TEST(ReadLine, FailsOnceTheWaitHasPassed) {
    Pipe p;
    const auto got = read_line(p.fds[0], 20ms);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), "no line within 20 ms");
}

}  // namespace
}  // namespace ostrel::bench
