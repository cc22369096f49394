#pragma once

#include <string>

namespace host::render {

/// Writes pictures as PNG files at a fast compression level: a level picture takes a few
/// milliseconds instead of the tens that the default level costs, for files about a third
/// larger.
class PngWriter {
public:
    /// `pixels`: premultiplied native-endian 32-bit ARGB, top row first. The same pixels give
    /// the same bytes. False with a message naming the file on failure.
    static bool write(const std::string& path, const unsigned char* pixels, int width, int height, int stride,
                      std::string& error);
};

}  // namespace host::render
