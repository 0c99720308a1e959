/*
 * Encodes an 8-bit RGBA, non-interlaced PNG to a file. The buffer size is checked against the
 * dimensions first, and every failure comes back as an Err naming the path.
 */
#include "ostrel-ui/testing/png_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <png.h>

namespace ostrel {

Result<Unit, std::string> write_png(const std::string& path, std::uint32_t width,
                                    std::uint32_t height, std::span<const std::uint8_t> rgba) {
    // The size_t cast keeps the product from wrapping in 32 bits. For example, 1100 x 740 needs
    // 3256000 bytes.
    if (rgba.size() != std::size_t(width) * height * 4) return Err{std::string("size mismatch")};
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return Err{path + ": " + std::strerror(errno)};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Destroys the libpng structs and closes the file on any encoding error.
    auto fail = [&] {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return Err{path + ": cannot encode PNG"};
    };
    if (!info) return fail();
    // libpng reports its errors by a long jump back here.
    if (setjmp(png_jmpbuf(png))) return fail();
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < height; ++y) {
        // Each row starts width * 4 bytes after the previous one, top row first.
        png_write_row(png, rgba.data() + std::size_t(y) * width * 4);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered data, so a write error may surface only here.
    if (std::fclose(file) != 0) return Err{path + ": " + std::strerror(errno)};
    return Unit{};
}

}  // namespace ostrel
