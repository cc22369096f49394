#include "platform/resources/PngCodec.h"

#include "platform/resources/StbImageCodec.h"

// The browser's PNG: libpng is not built for it, stb is header-only.

namespace host {

std::optional<RgbaImage> PngCodec::decode(std::span<const std::uint8_t> bytes, std::string& error) {
    return StbImageCodec::decode(bytes, error);
}

std::vector<std::uint8_t> PngCodec::encode(const RgbaImage& image) { return StbImageCodec::encode(image); }

}  // namespace host
