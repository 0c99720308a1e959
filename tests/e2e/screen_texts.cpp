/*
 * Reads a dump back as one parsed frame and tells successive dumps apart. `read_dump_file` takes
 * the bytes and the stamp from the same open file, so a replacement that lands while reading
 * cannot pair one file's text with another's stamp. `read_screen_texts` needs the "ppp" header
 * first, then parses each later line with `parse_line`, and a single bad line rejects the whole
 * dump. The find methods scan in drawing order, and `dumps_pass` polls `dump_stamp` to count
 * replacements.
 */
#include "tests/e2e/screen_texts.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "tests/e2e/wait_until.hpp"

namespace ostrel::e2e {
namespace {

// A line is four rectangle floats, '#' and four two-digit hex bytes (r, g, b, a), a family word of
// at most 31 characters, the size, then the text. %n is not counted, so ten conversions mean a
// whole line; the blank before %n skips spaces, so "1 2 3 4 #ffffffff Sans 12 Post (main)" gives
// the text "Post (main)".
std::optional<ScreenText> parse_line(const std::string& line) {
    ScreenText t;
    unsigned r = 0, g = 0, b = 0, a = 0;
    char family[32] = {};
    int consumed = 0;
    if (std::sscanf(line.c_str(), "%f %f %f %f #%2x%2x%2x%2x %31s %f %n", &t.rect.x0, &t.rect.y0,
                    &t.rect.x1, &t.rect.y1, &r, &g, &b, &a, family, &t.size, &consumed) != 10) {
        return std::nullopt;
    }
    t.color = {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), std::uint8_t(a)};
    t.family = family;
    t.text = line.substr(consumed);
    return t;
}

DumpStamp stamp_of(const struct stat& st) {
    // A new file may get the inode number of one just freed, so the two times in nanoseconds are
    // compared as well.
    return {std::uint64_t(st.st_ino), st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec,
            st.st_ctim.tv_sec * 1'000'000'000LL + st.st_ctim.tv_nsec};
}

// The file's bytes and the stamp of the very file they came from.
std::optional<std::pair<DumpStamp, std::string>> read_dump_file(const std::filesystem::path& path) {
    // fstat on this descriptor, not stat on the path, so the stamp belongs to the very file whose
    // bytes are read.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::string bytes;
    const bool ok = fstat(fd, &st) == 0;
    char buf[65536];
    // Reads in 64 KiB chunks until read returns 0; a failed fstat skips the loop and yields none.
    for (ssize_t n; ok && (n = read(fd, buf, sizeof buf)) > 0;) bytes.append(buf, std::size_t(n));
    close(fd);
    if (!ok) return std::nullopt;
    return std::pair{stamp_of(st), std::move(bytes)};
}

}  // namespace

const ScreenText* ScreenTexts::find(std::string_view text) const {
    for (const ScreenText& t : texts)
        if (t.text == text) return &t;
    return nullptr;
}

const ScreenText* ScreenTexts::find_in(std::string_view text, const PixelRect& within) const {
    for (const ScreenText& t : texts)
        if (t.text == text && within.contains(t.rect.cx(), t.rect.cy())) return &t;
    return nullptr;
}

std::vector<const ScreenText*> ScreenTexts::all(std::string_view text) const {
    std::vector<const ScreenText*> out;
    for (const ScreenText& t : texts)
        if (t.text == text) out.push_back(&t);
    return out;
}

std::optional<ScreenTexts> read_screen_texts(const std::filesystem::path& path) {
    auto file = read_dump_file(path);
    if (!file) return std::nullopt;
    std::istringstream in(std::move(file->second));
    std::string line;
    ScreenTexts out;
    out.stamp = file->first;
    // A dump without the "ppp <float>" first line, an empty file included, is not a whole dump.
    if (!std::getline(in, line) || std::sscanf(line.c_str(), "ppp %f", &out.pixels_per_point) != 1)
        return std::nullopt;
    while (std::getline(in, line)) {
        auto t = parse_line(line);
        // One unparsable line discards every text, not just that line.
        if (!t) return std::nullopt;
        out.texts.push_back(std::move(*t));
    }
    return out;
}

std::optional<DumpStamp> dump_stamp(const std::filesystem::path& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return std::nullopt;
    return stamp_of(st);
}

::testing::AssertionResult dumps_pass(const std::filesystem::path& path, int dumps) {
    // The baseline is taken before waiting, so only replacements after the call count; a file
    // appearing where there was none counts as one. Two replacements between polls count as one,
    // so the wait can run longer but never ends early; dumps = 2 allows 20 s.
    std::optional<DumpStamp> last = dump_stamp(path);
    int seen = 0;
    return wait_until(std::to_string(dumps) + " more text dumps", dumps * 10s, [&] {
        const auto now = dump_stamp(path);
        if (now && now != last) ++seen, last = now;
        return seen >= dumps;
    });
}

}  // namespace ostrel::e2e
