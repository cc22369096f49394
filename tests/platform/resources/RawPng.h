/*
 * Builds PNG files in memory from a plain description, without judging whether the description
 * makes sense. encodeRaw writes the signature and then the chunks through putChunk, which frames
 * them with putBig32. Because sizes, colour type and data are taken as given, a test can produce
 * rare formats as well as broken files.
 */
#pragma once

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace host {

using Bytes = std::vector<std::uint8_t>;

/// A PNG assembled chunk by chunk, so a test picks colour type, bit depth and damage freely.
struct RawPng {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    std::uint8_t bitDepth = 8;
    std::uint8_t colorType = 6;
    /// Packed scanlines without the filter byte, row after row.
    Bytes rows;
    Bytes palette;
    Bytes transparency;
};

inline void putBig32(Bytes& out, std::uint32_t v) {
    // Highest byte first, as PNG requires: 5000 becomes 00 00 13 88.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

inline void putChunk(Bytes& out, const char* type, const Bytes& data) {
    // The length counts the data alone, while the CRC below covers type and data.
    putBig32(out, static_cast<std::uint32_t>(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    putBig32(out, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

inline Bytes encodeRaw(const RawPng& png) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes ihdr;
    putBig32(ihdr, png.width);
    putBig32(ihdr, png.height);
    ihdr.insert(ihdr.end(), {png.bitDepth, png.colorType, 0, 0, 0});
    putChunk(out, "IHDR", ihdr);
    // Left out when empty, even for palette images, which lets a test omit a required palette.
    if (!png.palette.empty()) putChunk(out, "PLTE", png.palette);
    if (!png.transparency.empty()) putChunk(out, "tRNS", png.transparency);

    // Six bytes over two rows give three per row. A height of 0 must not divide.
    const std::size_t rowBytes = png.height == 0 ? 0 : png.rows.size() / png.height;
    Bytes filtered;
    for (std::size_t y = 0; y < png.height; ++y) {
        // Filter type 0: the row is stored unchanged.
        filtered.push_back(0);
        filtered.insert(filtered.end(), png.rows.begin() + static_cast<std::ptrdiff_t>(y * rowBytes),
                        png.rows.begin() + static_cast<std::ptrdiff_t>((y + 1) * rowBytes));
    }
    uLongf packedSize = compressBound(static_cast<uLong>(filtered.size()));
    Bytes packed(packedSize);
    compress(packed.data(), &packedSize, filtered.data(), static_cast<uLong>(filtered.size()));
    // compressBound gave only an upper limit; compress has put the real size in packedSize.
    packed.resize(packedSize);
    putChunk(out, "IDAT", packed);
    putChunk(out, "IEND", {});
    return out;
}

}  // namespace host
