// Standard descriptors that were closed come back on /dev/null, and those
// that were open stay what they were: checked in a child process, whose
// descriptors 0 to 2 the case arranges.
#include "standalone/standard_descriptors.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace ostrel {
namespace {

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// In the child: descriptors 0 to 2 on a pipe, those in `closed` (a bit per
// descriptor) closed. The exit status has a bit set for each descriptor that
// is then not what it should be.
int arrange_and_check(unsigned closed) {
    int pipe_ends[2];
    struct stat pipe_file {
    }, null_file{};
    if (pipe(pipe_ends) != 0 || fstat(pipe_ends[1], &pipe_file) != 0 ||
        stat("/dev/null", &null_file) != 0)
        return 64;
    for (int fd = 0; fd <= 2; ++fd) {
        if (closed & (1u << fd))
            close(fd);
        else
            dup2(pipe_ends[1], fd);
    }
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    open_standard_descriptors();
    int wrong = 0;
    for (int fd = 0; fd <= 2; ++fd) {
        struct stat now {};
        const bool open = fstat(fd, &now) == 0;
        const bool right = (closed & (1u << fd))
                               ? open && S_ISCHR(now.st_mode) && now.st_rdev == null_file.st_rdev
                               : open && same_file(now, pipe_file);
        if (!right) wrong |= 1 << fd;
    }
    return wrong;
}

TEST(StandardDescriptors, ClosedOnesOpenOnDevNullAndOpenOnesStay) {
    const struct {
        const char* name;  // as a shell would start the program
        unsigned closed;
    } cases[] = {
        {"none closed", 0b000}, {"<&-", 0b001},      {"2>&-", 0b100},
        {">&- 2>&-", 0b110},    {"<&- 2>&-", 0b101}, {"<&- >&- 2>&-", 0b111},
    };
    for (const auto& c : cases) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) _exit(arrange_and_check(c.closed));
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << c.name;
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << c.name << ": bit n set for a descriptor n left wrong (64: no pipe)";
    }
}

}  // namespace
}  // namespace ostrel
