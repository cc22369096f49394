/*
 * Decodes and encodes PNG images in memory with stb. Decoding checks the signature, then walks the
 * chunks for length and CRC, adds an end chunk if there is none, and reads the dimensions before
 * it asks stb for pixels. Whatever the source format, the result is four 8-bit channels per pixel.
 * Failures come back as an empty optional with a reason in decode, and as an empty vector in
 * encode.
 */
#include "platform/resources/StbImageCodec.h"

#include <array>
#include <climits>
#include <cstring>

// Only the PNG reader, from memory; the size is checked before any pixel memory is taken.
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 4096
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace host {

// Keeps stb's own limit and the one checked in decode from drifting apart.
static_assert(PngCodec::maxDimension == STBI_MAX_DIMENSIONS);

namespace {

bool isPng(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
    // Built once, on the first call. Each entry is the effect of eight single-bit steps on one
    // byte value, so the loop below can take a byte at a time. For n = 128, seven shifts leave 1
    // and the eighth step gives 0xedb88320.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xffffffffu;
    for (std::size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

std::uint32_t big32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// stb_image checks neither the chunks' CRCs nor that the last chunk is whole: libpng refuses
// both, and so does this, so that a damaged file never shows as a picture. Like libpng it takes
// a file that stops after a whole chunk without the end chunk; `ended` says whether it had one.
bool chunksAreSound(std::span<const std::uint8_t> bytes, bool& ended, std::string& error) {
    // Chunks start right after the 8-byte signature, which the caller must have checked: with
    // fewer than 8 bytes the subtractions below would wrap.
    std::size_t at = 8;
    ended = false;
    for (;;) {
        // A bare signature does not count as a whole file, hence at > 8.
        if (at == bytes.size() && at > 8) return true;
        // Length, type and CRC take 4 bytes each, so even an empty chunk needs 12.
        if (bytes.size() - at < 12) {
            error = "PNG file cut short";
            return false;
        }
        const std::uint32_t length = big32(bytes.data() + at);
        // Subtracting on the right avoids overflow in length + 12 and keeps at within the file. In
        // a 33-byte file, at 8 leaves 25 bytes, so a 13-byte chunk just fits and at becomes 33,
        // the end.
        if (length > bytes.size() - at - 12) {
            error = "PNG chunk runs past the end of the file";
            return false;
        }
        const std::uint8_t* type = bytes.data() + at + 4;
        // The CRC covers the type and the data, but not the length field.
        if (crc32(type, length + 4u) != big32(type + 4 + length)) {
            error = "PNG chunk with a wrong CRC";
            return false;
        }
        if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
            return true;
        }
        at += 12u + length;
    }
}

std::string failureReason() {
    // stb keeps only the latest reason, so call this straight after the call that failed.
    const char* reason = stbi_failure_reason();
    return std::string("PNG file not readable: ") + (reason != nullptr ? reason : "unknown fault");
}

// stb's write callback, which may run several times for one image; context is the vector that
// encode passes in.
void appendBytes(void* context, void* data, int size) {
    auto& out = *static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

}  // namespace

std::optional<RgbaImage> StbImageCodec::decode(std::span<const std::uint8_t> bytes, std::string& error) {
    if (!isPng(bytes)) {
        error = "not a PNG file";
        return std::nullopt;
    }
    // stb takes the length as an int; the 12 bytes held back leave room for the end chunk that may
    // be added below.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX) - 12) {
        error = "PNG file too large";
        return std::nullopt;
    }
    bool ended = false;
    if (!chunksAreSound(bytes, ended, error)) return std::nullopt;
    // stb_image wants the end chunk.
    std::vector<std::uint8_t> completed;
    if (!ended) {
        static constexpr std::uint8_t kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
        completed.assign(bytes.begin(), bytes.end());
        completed.insert(completed.end(), kEnd, kEnd + sizeof kEnd);
        // The span now points into completed, which is declared outside this block so that it
        // lives until decode returns.
        bytes = completed;
    }
    const int length = static_cast<int>(bytes.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    if (stbi_info_from_memory(bytes.data(), length, &width, &height, &channels) == 0) {
        error = failureReason();
        return std::nullopt;
    }
    if (width <= 0 || height <= 0 || width > PngCodec::maxDimension || height > PngCodec::maxDimension) {
        error = "image size " + std::to_string(width) + "x" + std::to_string(height) + " is outside 1.." +
                std::to_string(PngCodec::maxDimension);
        return std::nullopt;
    }
    // 16-bit samples come down to 8 bits as libpng's reader brings them, v / 257 rounded.
    const bool sixteen = stbi_is_16_bit_from_memory(bytes.data(), length) != 0;
    RgbaImage out;
    out.width = width;
    out.height = height;
    // With both sides at most 4096, this is at most 67108864 bytes.
    const std::size_t samples = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    out.rgba.resize(samples);
    if (sixteen) {
        // The final 4 makes stb expand every image to RGBA; channels receives the count in the
        // file and is not used further.
        stbi_us* pixels = stbi_load_16_from_memory(bytes.data(), length, &width, &height, &channels, 4);
        if (pixels == nullptr) {
            error = failureReason();
            return std::nullopt;
        }
        // Rounds without dividing: 128 gives 65535 >> 16 = 0, 129 gives 65790 >> 16 = 1, and 65535
        // gives 255.
        for (std::size_t i = 0; i < samples; ++i)
            out.rgba[i] = static_cast<std::uint8_t>((pixels[i] * 255u + 32895u) >> 16);
        stbi_image_free(pixels);
    } else {
        stbi_uc* pixels = stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4);
        if (pixels == nullptr) {
            error = failureReason();
            return std::nullopt;
        }
        std::memcpy(out.rgba.data(), pixels, samples);
        stbi_image_free(pixels);
    }
    return out;
}

std::vector<std::uint8_t> StbImageCodec::encode(const RgbaImage& image) {
    // The writer trusts the dimensions it is given, so a buffer of another size would be read past
    // its end or written only in part.
    if (image.width <= 0 || image.height <= 0 || image.width > PngCodec::maxDimension ||
        image.height > PngCodec::maxDimension ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
        return {};
    }
    std::vector<std::uint8_t> out;
    if (stbi_write_png_to_func(appendBytes, &out, image.width, image.height, 4, image.rgba.data(), image.width * 4) ==
        0)
        return {};
    return out;
}

}  // namespace host
