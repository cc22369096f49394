#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

/// A decoded 2D texture: straight (not premultiplied) RGBA8 rows, top row first.
class Texture2D {
public:
    /// `name` is the file name without folder and extension ("DE", "loading").
    Texture2D(std::string name, int width, int height, std::vector<std::uint8_t> rgba);

    const std::string& name() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }
    /// width * height * 4 bytes.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }

private:
    std::string name_;
    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace host
