/*
 * Converts between PNG bytes and RGBA8 pixels, both held in memory. Each direction checks the
 * dimensions before handing pixel buffers to libpng, and a scope guard releases libpng's state on
 * return. Decoding reports a reason on failure, while encoding just returns no bytes.
 */
#include "platform/resources/PngCodec.h"

#include <png.h>

#include <cstddef>

namespace host {

namespace {

/// Frees libpng's read or write state on every path out.
class ImageGuard {
public:
    explicit ImageGuard(png_image& image) : image_(image) {}
    ~ImageGuard() { png_image_free(&image_); }
    ImageGuard(const ImageGuard&) = delete;
    ImageGuard& operator=(const ImageGuard&) = delete;

private:
    png_image& image_;
};

}  // namespace

std::optional<RgbaImage> PngCodec::decode(std::span<const std::uint8_t> bytes, std::string& error) {
    png_image image{};
    // libpng requires the version to be set and the other fields zeroed before the first call.
    image.version = PNG_IMAGE_VERSION;
    ImageGuard guard(image);

    // The length test comes first because the signature check reads eight bytes.
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
        error = "not a PNG file";
        return std::nullopt;
    }
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
        error = image.message;
        return std::nullopt;
    }
    // The header alone has been read here, so an oversized image costs no pixel buffer. At the
    // limit, one takes 4096 * 4096 * 4 bytes, or 64 MiB.
    if (image.width == 0 || image.height == 0 || image.width > maxDimension || image.height > maxDimension) {
        error = "image size " + std::to_string(image.width) + "x" + std::to_string(image.height) + " is outside 1.." +
                std::to_string(maxDimension);
        return std::nullopt;
    }
    // 16-bit files without colour-space chunks are taken as sRGB like 8-bit ones, so a 16-bit
    // value v becomes about v / 257 rather than being gamma-encoded as linear light.
    image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    image.format = PNG_FORMAT_RGBA;

    RgbaImage out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    // The size macro depends on the format set above; for RGBA, 3x2 pixels need 24 bytes.
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, top first.
    if (png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) == 0) {
        error = image.message;
        return std::nullopt;
    }
    return out;
}

std::vector<std::uint8_t> PngCodec::encode(const RgbaImage& image) {
    if (image.width <= 0 || image.height <= 0 || image.width > maxDimension || image.height > maxDimension ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
        return {};
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    ImageGuard guard(png);

    png_alloc_size_t size = 0;
    // With no buffer, this call only computes the size needed; the second call writes the bytes.
    if (png_image_write_to_memory(&png, nullptr, &size, 0, image.rgba.data(), 0, nullptr) == 0) return {};
    std::vector<std::uint8_t> out(size);
    if (png_image_write_to_memory(&png, out.data(), &size, 0, image.rgba.data(), 0, nullptr) == 0) return {};
    // `size` now holds the count actually written.
    out.resize(size);
    return out;
}

}  // namespace host
