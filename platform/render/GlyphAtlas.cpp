/*
 * Reads the binary glyph atlas into two faces' metric and kerning tables and one byte per pixel of
 * picture, then answers lookups from those tables. Loading goes straight through the bytes:
 * header, each face's glyphs and kerning pairs, and last the pixels. Members are filled as they
 * are read, so the atlas is fit for use only after load has returned true.
 */
#include "platform/render/GlyphAtlas.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace host::render {

namespace {

constexpr std::size_t kMaxFile = 64u << 20;

// Takes values one after another from the bytes, in the machine's own byte order. A read past the
// end gives zero and clears ok, which stays cleared, so a caller may read several values and test
// once.
struct Reader {
    const std::vector<char>& data;
    std::size_t at = 0;
    bool ok = true;
    template <class T>
    T get() {
        T v{};
        if (at + sizeof v > data.size()) {
            ok = false;
            return v;
        }
        std::memcpy(&v, data.data() + at, sizeof v);
        at += sizeof v;
        return v;
    }
};

// Packs two codepoints into one key with the left one in the high half, so order counts: (65, 86)
// and (86, 65) are different pairs.
std::uint64_t pair(std::uint32_t a, std::uint32_t b) { return (static_cast<std::uint64_t>(a) << 32) | b; }

}  // namespace

const GlyphAtlas::Glyph* GlyphAtlas::Face::find(std::uint32_t codepoint) const {
    const auto it = glyphs.find(codepoint);
    return it == glyphs.end() ? nullptr : &it->second;
}

float GlyphAtlas::Face::kern(std::uint32_t left, std::uint32_t right) const {
    if (kerning.empty()) return 0.0f;
    const auto it = kerning.find(pair(left, right));
    return it == kerning.end() ? 0.0f : it->second;
}

bool GlyphAtlas::load(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxFile) {
        error = "no glyph atlas at " + file.string() + (ec ? "" : " (too large)");
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Reader r{data};
    const bool magic = data.size() >= 4 && std::memcmp(data.data(), "SDFA", 4) == 0;
    r.at = 4;
    const auto version = r.get<std::uint32_t>();
    width_ = static_cast<int>(r.get<std::uint32_t>());
    height_ = static_cast<int>(r.get<std::uint32_t>());
    em_ = r.get<float>();
    spread_ = r.get<float>();
    const auto faces = r.get<std::uint32_t>();
    if (!magic || !r.ok || version != 1 || faces != 2 || width_ <= 0 || height_ <= 0 || width_ > 8192 ||
        height_ > 8192 || !(em_ > 0.0f)) {
        error = "the glyph atlas " + file.string() + " is malformed";
        return false;
    }
    for (Face& f : faces_) {
        f = Face{};
        f.ascender = r.get<float>();
        f.descender = r.get<float>();
        const auto glyphs = r.get<std::uint32_t>();
        // Testing ok on every round ends the loop at the first short read, however large a count
        // the file claims.
        for (std::uint32_t i = 0; r.ok && i < glyphs; ++i) {
            const auto cp = r.get<std::uint32_t>();
            Glyph g;
            g.advance = r.get<float>();
            g.left = r.get<float>();
            g.top = r.get<float>();
            g.x = r.get<std::uint16_t>();
            g.y = r.get<std::uint16_t>();
            g.w = r.get<std::uint16_t>();
            g.h = r.get<std::uint16_t>();
            // The sums are ints, so two 16-bit values cannot wrap; a glyph reaching past the
            // picture fails the whole load.
            if (g.x + g.w > width_ || g.y + g.h > height_) r.ok = false;
            f.glyphs.emplace(cp, g);
        }
        const auto kerns = r.get<std::uint32_t>();
        for (std::uint32_t i = 0; r.ok && i < kerns; ++i) {
            const auto a = r.get<std::uint32_t>();
            const auto b = r.get<std::uint32_t>();
            f.kerning.emplace(pair(a, b), r.get<float>());
        }
    }
    const std::size_t bytes = static_cast<std::size_t>(width_) * height_;
    // The pixels must fill the rest of the file exactly. Testing ok first matters: it means r.at
    // is within the data, so the subtraction cannot wrap.
    if (!r.ok || data.size() - r.at != bytes) {
        error = "the glyph atlas " + file.string() + " is malformed";
        return false;
    }
    pixels_.assign(data.begin() + static_cast<std::ptrdiff_t>(r.at), data.end());
    return true;
}

}  // namespace host::render
