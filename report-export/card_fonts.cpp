#include "report-export/card_fonts.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <span>

#include <fmt/format.h>
#include <fontconfig/fontconfig.h>

#include "ostrel-ui/look/font_data.hpp"

namespace ostrel {

namespace {

struct BundledFace {
    const char* name;
    std::span<const unsigned char> bytes;
};

bool write_all(int fd, std::span<const unsigned char> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes = bytes.subspan(std::size_t(n));
    }
    return true;
}

// The faces are compiled into the program, and fontconfig takes only file
// names: each becomes an anonymous in-memory file, named through /proc so
// nothing is left on disk. The descriptor stays open for the process's
// lifetime, since faces are opened by that name whenever they are drawn.
Result<Unit, std::string> register_face(const BundledFace& face) {
    const int fd = ::memfd_create(face.name, MFD_CLOEXEC);
    if (fd < 0) return Err{fmt::format("{}: {}", face.name, std::strerror(errno))};
    if (!write_all(fd, face.bytes)) {
        const int failed = errno;
        ::close(fd);
        return Err{fmt::format("{}: {}", face.name, std::strerror(failed))};
    }
    const std::string file = fmt::format("/proc/self/fd/{}", fd);
    if (!FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file.c_str()))) {
        ::close(fd);
        return Err{fmt::format("{}: fontconfig refused the face", face.name)};
    }
    return Unit{};
}

Result<Unit, std::string> register_all() {
    const BundledFace faces[] = {
        {"SpaceGrotesk-Regular.ttf", embedded::kSgRegular},
        {"SpaceGrotesk-Medium.ttf", embedded::kSgMedium},
        {"SpaceGrotesk-Bold.ttf", embedded::kSgBold},
        {"JetBrainsMono-Regular.ttf", embedded::kJbmRegular},
        {"JetBrainsMono-Medium.ttf", embedded::kJbmMedium},
    };
    for (const BundledFace& face : faces) {
        if (auto r = register_face(face); !r) return r;
    }
    return Unit{};
}

}  // namespace

Result<Unit, std::string> card_fonts_register() {
    static const Result<Unit, std::string> kRegistered = register_all();
    return kRegistered;
}

}  // namespace ostrel
