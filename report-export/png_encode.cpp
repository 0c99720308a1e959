/*
 * Encodes an RGBA pixel buffer to PNG bytes in memory through libpng. png_encode_rgba checks the
 * buffer size and calls encode, which sets up libpng with a write callback that appends each chunk
 * to the Sink's vector. libpng's error callback copies the message into the Sink and long-jumps
 * back to the setjmp in encode, which frees libpng's structs and returns false. The Sink's error
 * text starts as the creation failure, so that text stands when png_create_write_struct returns
 * null.
 */
#include "report-export/png_encode.hpp"

#include <csetjmp>
#include <cstring>

#include <png.h>

namespace ostrel {

namespace {

// What libpng's callbacks reach; trivially destructible, since libpng
// reports errors by a long jump across the frames that use it.
struct Sink {
    std::vector<std::uint8_t>* bytes;
    // A fixed array rather than std::string, because the long jump skips destructors. Bytes past
    // the initial text are zero, and strncpy never writes the last one, so the text stays
    // terminated and a longer message is cut at 255 bytes.
    char error[256];
};

void on_write(png_structp png, png_bytep data, png_size_t n) {
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    sink->bytes->insert(sink->bytes->end(), data, data + n);
}

void on_flush(png_structp) {}

void on_error(png_structp png, png_const_charp message) {
    auto* sink = static_cast<Sink*>(png_get_error_ptr(png));
    std::strncpy(sink->error, message, sizeof sink->error - 1);
    // Returns to the setjmp in encode and does not come back here.
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// False with sink.error set when libpng failed.
bool encode(Sink& sink, const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, on_error, on_warning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // The jump target is set only once both structs exist, so the cleanup below can free both.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &sink, on_write, on_flush);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Computed in size_t, so width * 4 cannot wrap in 32 bits.
    const std::size_t row = std::size_t(width) * 4;
    for (std::uint32_t y = 0; y < height; ++y) png_write_row(png, rgba + y * row);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

Result<std::vector<std::uint8_t>, std::string> png_encode_rgba(std::span<const std::uint8_t> rgba,
                                                               std::uint32_t width,
                                                               std::uint32_t height) {
    std::vector<std::uint8_t> bytes;
    // For example, a 3 x 2 image needs 3 * 2 * 4 = 24 bytes. This check is what lets encode read
    // whole rows without bounds checks.
    if (rgba.size() != std::size_t(width) * height * 4) {
        return Err{std::string("pixel buffer does not match the image size")};
    }
    Sink sink{&bytes, "cannot create the PNG encoder"};
    if (!encode(sink, rgba.data(), width, height)) return Err{std::string(sink.error)};
    return bytes;
}

}  // namespace ostrel
