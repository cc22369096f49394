/*
 * Copies a rendered frame out of its renderer, so that tests can read single colours, compare
 * whole pictures and measure how far two colours lie apart, even after the renderer has drawn
 * again.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/FrameRenderer.h"

namespace render_test {

/// A copy of a renderer's picture with straight (not premultiplied) colours.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;

    static Picture of(const host::render::FrameRenderer& r) {
        Picture p;
        p.width = r.width();
        p.height = r.height();
        p.argb.resize(static_cast<std::size_t>(p.width) * p.height);
        // Goes row by row because the renderer's stride may be longer than width * 4 bytes; the
        // copy has no padding.
        for (int y = 0; y < p.height; ++y)
            std::memcpy(&p.argb[static_cast<std::size_t>(y) * p.width],
                        r.pixels() + static_cast<std::size_t>(y) * r.stride(), static_cast<std::size_t>(p.width) * 4);
        return p;
    }
    /// Red, green, blue, alpha in 0..255.
    host::Vec4 at(int x, int y) const {
        const std::uint32_t v = argb[static_cast<std::size_t>(y) * width + x];
        const float a = static_cast<float>(v >> 24);
        // Undoes the premultiplying: 64 under alpha 128 becomes 64 * 255 / 128 = 127.5. Alpha 0
        // gives 0 and avoids dividing by zero.
        const auto un = [a](std::uint32_t c) { return a > 0.0f ? static_cast<float>(c) * 255.0f / a : 0.0f; };
        return {un((v >> 16) & 0xFF), un((v >> 8) & 0xFF), un(v & 0xFF), a};
    }
    bool operator==(const Picture&) const = default;
};

// The largest gap in one channel, alpha ignored: (10, 20, 30) and (12, 50, 30) are 30 apart.
inline float distance(host::Vec4 a, host::Vec4 b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

}  // namespace render_test
