#include "standalone/standard_descriptors.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace ostrel {

void open_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number, which is `fd` once those below it are open.
        const int null = open("/dev/null", O_RDWR);
        if (null < 0 || null == fd) continue;
        dup2(null, fd);
        close(null);
    }
}

}  // namespace ostrel
