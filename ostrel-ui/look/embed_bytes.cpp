// Build tool: writes a C++ source holding a file's bytes as a span named
// ostrel::embedded::<symbol>.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

// Takes exactly three arguments in order: the input file, the span's symbol name and the output
// path. It returns 2 on wrong usage and 1 on any read, write or close failure.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: embed_bytes INPUT SYMBOL OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "embed_bytes: cannot read %s\n", argv[1]);
        return 1;
    }
    // Reads the whole file in binary mode, so no byte is translated on the way in.
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
    std::FILE* out = std::fopen(argv[3], "w");
    if (!out) {
        std::fprintf(stderr, "embed_bytes: cannot write %s\n", argv[3]);
        return 1;
    }
    std::fprintf(out, "// Generated from %s.\n#include <span>\n\nnamespace ostrel::embedded {\n",
                 argv[1]);
    // The array lives in an anonymous namespace, so only the named span is visible to other
    // sources.
    std::fprintf(out, "namespace {\nalignas(16) const unsigned char kData[] = {\n");
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Each byte is written as a decimal number with a trailing comma, 24 to a line.
        std::fprintf(out, "%u,%s", bytes[i], i % 24 == 23 ? "\n" : "");
    }
    std::fprintf(out, "\n};\n}  // namespace\n");
    std::fprintf(out, "extern const std::span<const unsigned char> %s{kData, sizeof kData};\n",
                 argv[2]);
    std::fprintf(out, "}  // namespace ostrel::embedded\n");
    // A failed close can mean that buffered output never reached the file, so it counts as
    // failure.
    return std::fclose(out) == 0 ? 0 : 1;
}
