#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace host::render {

/// The signed-distance-field glyph atlas made at build time (resources/fonts/glyphs.sdf): the
/// regular and bold faces' glyphs with their metrics and kerning, in one 8-bit texture.
class GlyphAtlas {
public:
    struct Glyph {
        float advance = 0.0f;           // em
        float left = 0.0f, top = 0.0f;  // atlas pixels, from the pen to the field's top-left
        std::uint16_t x = 0, y = 0, w = 0, h = 0;
    };
    struct Face {
        float ascender = 0.0f, descender = 0.0f;  // em; the descender is negative
        std::unordered_map<std::uint32_t, Glyph> glyphs;
        std::unordered_map<std::uint64_t, float> kerning;  // em
        const Glyph* find(std::uint32_t codepoint) const;
        float kern(std::uint32_t left, std::uint32_t right) const;
    };

    /// False with a message naming the file when it is missing or malformed.
    bool load(const std::filesystem::path& file, std::string& error);

    const Face& face(bool bold) const { return faces_[bold ? 1 : 0]; }
    int width() const { return width_; }
    int height() const { return height_; }
    /// Pixels per em the fields were made at, and the distance they span each side of an edge.
    float em() const { return em_; }
    float spread() const { return spread_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }

private:
    Face faces_[2];
    int width_ = 0;
    int height_ = 0;
    float em_ = 1.0f;
    float spread_ = 1.0f;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace host::render
