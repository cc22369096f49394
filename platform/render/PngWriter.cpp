/*
 * Saves a picture as an 8-bit RGBA PNG through libpng. write() checks the input, opens the file
 * and owns the row buffer; writeRows() drives libpng and has unpremultiply() convert one row at a
 * time into that buffer. libpng reports errors by a long jump, which shapes who owns what here. A
 * failed write leaves a message and no partial file.
 */
#include "platform/render/PngWriter.h"

#include <png.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace host::render {

namespace {

struct Failure {
    std::string message;
};

void onError(png_structp png, png_const_charp message) {
    // libpng requires this handler not to return. The message is stored first, in the caller's
    // Failure, and the jump then lands at the setjmp in writeRows().
    static_cast<Failure*>(png_get_error_ptr(png))->message = message;
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

/// Straight RGBA bytes of a row of premultiplied ARGB pixels, rounded as cairo rounds.
void unpremultiply(const unsigned char* in, int width, unsigned char* out) {
    for (int x = 0; x < width; ++x) {
        std::uint32_t p;
        // Copying the pixel into an integer makes the shifts below independent of byte order and
        // alignment.
        std::memcpy(&p, in + static_cast<std::size_t>(x) * 4, 4);
        const std::uint32_t a = p >> 24;
        std::uint32_t r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
        if (a == 0) {
            r = g = b = 0;
        } else if (a != 255) {
            // Adding half the divisor rounds to nearest: red 64 at alpha 128 gives (16320 + 64) /
            // 128 = 128.
            r = (r * 255 + a / 2) / a;
            g = (g * 255 + a / 2) / a;
            b = (b * 255 + a / 2) / a;
        }
        unsigned char* o = out + static_cast<std::size_t>(x) * 4;
        o[0] = static_cast<unsigned char>(r);
        o[1] = static_cast<unsigned char>(g);
        o[2] = static_cast<unsigned char>(b);
        o[3] = static_cast<unsigned char>(a);
    }
}

// The row buffer and the failure record belong to the caller because a long jump out of libpng
// runs no destructors in this function.
bool writeRows(std::FILE* file, const unsigned char* pixels, int width, int height, int stride,
               std::vector<unsigned char>& row, Failure& failure) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, onError, onWarning);
    if (png == nullptr) {
        failure.message = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // Any libpng error in the calls below resumes here with a nonzero value, and the structures
    // are then freed once.
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        if (failure.message.empty()) failure.message = "out of memory";
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    // Level 1 with the Sub filter only: most of the saving of a full search for little time.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        unpremultiply(pixels + static_cast<std::size_t>(y) * stride, width, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool PngWriter::write(const std::string& path, const unsigned char* pixels, int width, int height, int stride,
                      std::string& error) {
    if (pixels == nullptr || width <= 0 || height <= 0) {
        error = "no picture to write to " + path;
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 4);
    Failure failure;
    const bool written = writeRows(file, pixels, width, height, stride, row, failure);
    // Closing flushes buffered data, so a full disk may show up only now; the result counts as
    // part of the write.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = "cannot write " + path + ": " + (written ? std::string(std::strerror(errno)) : failure.message);
        std::remove(path.c_str());
        return false;
    }
    return true;
}

}  // namespace host::render
