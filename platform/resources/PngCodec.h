#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace host {

/// Pixels of one image as straight RGBA8, top row first.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

/// PNG to and from RGBA8 in memory, through libpng's simplified API (no setjmp on our side).
class PngCodec {
public:
    /// Larger images are refused before any pixel memory is allocated.
    static constexpr int maxDimension = 4096;

    /// Any PNG colour type and bit depth, converted to RGBA8. On failure `error` says why.
    static std::optional<RgbaImage> decode(std::span<const std::uint8_t> bytes, std::string& error);
    /// Empty on failure (bad size or pixel count).
    static std::vector<std::uint8_t> encode(const RgbaImage& image);
};

}  // namespace host
