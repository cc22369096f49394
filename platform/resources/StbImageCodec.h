#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/resources/PngCodec.h"

namespace host {

/// PNG through stb_image and stb_image_write (header-only, so they build for the browser where
/// libpng does not). The same contract as PngCodec, whose browser build it is.
class StbImageCodec {
public:
    static std::optional<RgbaImage> decode(std::span<const std::uint8_t> bytes, std::string& error);
    static std::vector<std::uint8_t> encode(const RgbaImage& image);
};

}  // namespace host
