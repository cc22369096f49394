// Builds the glyph atlas the gl renderer sets text with: every character found in the given
// text files (scenes, messages, catalogues, the country table), plus ASCII and Latin-1 for
// typing, in the regular and the bold face, as signed distance fields, with each glyph's
// metrics and the faces' kerning. A character the main font lacks comes from the first
// fallback font that has it, as pango falls back to another font. The output is read by
// platform/render/GlyphAtlas.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// Size at which the fields are rendered. Bitmap offsets stay in these pixels while advances,
// kerning and line metrics are in em, so the value is written into the header for the reader to
// convert with.
constexpr int kEm = 40;     // pixels per em the fields are rendered at
constexpr int kSpread = 6;  // pixels of distance on each side of an edge
// The width is fixed and only the height grows with the number of glyphs.
constexpr int kWidth = 1024;

// One character of one face. The pixels are packed without row padding, w * h bytes. A glyph with
// no image, such as the space, keeps w and h at 0 and carries only its advance.
struct Glyph {
    std::uint32_t codepoint = 0;
    // Glyph number inside the font the character came from, so it means nothing in another font.
    // The kerning lookup needs it; the output leaves it out.
    std::uint32_t index = 0;
    float advance = 0.0f;           // em
    float left = 0.0f, top = 0.0f;  // pixels at kEm, from the pen to the bitmap's top-left
    // x and y are the place in the atlas and stay 0 until main packs the glyphs.
    std::uint16_t x = 0, y = 0, w = 0, h = 0;
    std::vector<std::uint8_t> pixels;
};

// An ordered pair of codepoints, not of glyph indexes, so a reader can look it up from the text
// alone.
struct Kern {
    std::uint32_t left, right;
    float value;  // em
};

struct Face {
    float ascender = 0.0f, descender = 0.0f;  // em
    std::vector<Glyph> glyphs;
    std::vector<Kern> kerns;
};

// Adds the characters of a UTF-8 text to `out`. The lead byte tells how many continuation bytes
// follow, and each of those adds six bits: C3 A9 gives 0x03, then 0x03 << 6 | 0x29 = 0xE9.
void decode(const std::string& text, std::set<std::uint32_t>& out) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::uint32_t cp = 0;
        int extra = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            ++i;
            continue;
        }
        // The last continuation byte sits at i + extra, so a sequence cut off by the end of the
        // text is refused before anything past the end is read.
        bool ok = i + extra < text.size() + 0;
        for (int k = 1; ok && k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(text[i + k]);
            if ((n & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (n & 0x3F);
        }
        // After a broken sequence only the lead byte is skipped, because the byte that broke it
        // may itself start a character.
        i += ok ? extra + 1 : 1;
        // Line breaks, tabs and the other control characters, DEL and 0x80 to 0x9F included, have
        // no glyph to set and would only turn up as missing.
        if (ok && cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0)) out.insert(cp);
    }
}

/// Characters written as escapes, \uXXXX (C++ and JSON) or \UXXXXXXXX (C++).
void escapes(const std::string& text, std::set<std::uint32_t>& out) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '\\' || (text[i + 1] != 'u' && text[i + 1] != 'U')) continue;
        const std::size_t digits = text[i + 1] == 'u' ? 4 : 8;
        // An escape cut short by the end of the text is ignored.
        if (i + 2 + digits > text.size()) continue;
        std::uint32_t cp = 0;
        bool ok = true;
        for (std::size_t k = 0; k < digits && ok; ++k) {
            const char c = text[i + 2 + k];
            const int v = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
            ok = v >= 0;
            // Eight hex digits just fill 32 bits, so the value cannot overflow. For 00e9 it runs
            // 0, 0, 14, 14 * 16 + 9 = 233.
            cp = cp * 16 + static_cast<std::uint32_t>(v < 0 ? 0 : v);
        }
        // Values below 0xA0 are either control characters or ASCII, which main adds anyway. A
        // surrogate is half of a pair and no character by itself.
        if (ok && cp >= 0xA0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp < 0xE000)) out.insert(cp);
    }
}

/// One face of the atlas from `paths` in order: the main font's metrics, each character from
/// the first font that has it, kerning between characters of the same font.
bool loadFace(FT_Library lib, const std::vector<const char*>& paths, const std::set<std::uint32_t>& chars, Face& face,
              std::set<std::uint32_t>& missing) {
    // The characters still without a glyph. Each font takes out what it can draw, and whatever
    // remains after the last one is missing from this face.
    std::set<std::uint32_t> left = chars;
    for (std::size_t n = 0; n < paths.size(); ++n) {
        FT_Face ft = nullptr;
        // One font that does not open fails the whole face, even a fallback that might not have
        // been needed.
        if (FT_New_Face(lib, paths[n], 0, &ft) != 0) {
            std::fprintf(stderr, "sdfatlas: cannot open the font %s\n", paths[n]);
            return false;
        }
        // A width of 0 means the same as the height, so the em is kEm pixels both ways.
        FT_Set_Pixel_Sizes(ft, 0, kEm);
        const float units = static_cast<float>(ft->units_per_EM);
        // Only the main font sets the line metrics, so adding a fallback does not move the lines.
        // An ascender of 900 in a font of 1000 units per em becomes 0.9.
        if (n == 0) {
            face.ascender = static_cast<float>(ft->ascender) / units;
            face.descender = static_cast<float>(ft->descender) / units;
        }
        // Glyphs from here on belong to this font. The kerning loops start here because their
        // indexes are valid only in the font that is open.
        const std::size_t first = face.glyphs.size();
        // The iterator is moved by hand: erase returns the next element, and a character that is
        // not taken is stepped over.
        for (auto it = left.begin(); it != left.end();) {
            const std::uint32_t cp = *it;
            const FT_UInt index = FT_Get_Char_Index(ft, cp);
            // Index 0 is the font's own sign for a missing character. Without hinting the outline
            // keeps its designed shape at any size, and embedded bitmaps are refused because the
            // field is made from an outline.
            if (index == 0 || FT_Load_Glyph(ft, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
                ++it;  // left for the next font
                continue;
            }
            Glyph g;
            g.codepoint = cp;
            g.index = index;
            // linearHoriAdvance is in 16.16 fixed-point pixels: 1310720 / 65536 is 20 pixels, and
            // 20 / 40 is 0.5 em.
            g.advance = static_cast<float>(ft->glyph->linearHoriAdvance) / 65536.0f / kEm;
            // An outline without points has nothing to render. If rendering fails the glyph is
            // still kept, with its advance and no image.
            if (ft->glyph->outline.n_points > 0 && FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_SDF) == 0) {
                const FT_Bitmap& b = ft->glyph->bitmap;
                g.w = static_cast<std::uint16_t>(b.width);
                g.h = static_cast<std::uint16_t>(b.rows);
                g.left = static_cast<float>(ft->glyph->bitmap_left);
                g.top = static_cast<float>(ft->glyph->bitmap_top);
                g.pixels.resize(static_cast<std::size_t>(g.w) * g.h);
                // Copied row by row because the pitch, the distance between rows in the font
                // library's bitmap, need not equal the width.
                for (unsigned row = 0; row < b.rows; ++row)
                    std::memcpy(g.pixels.data() + static_cast<std::size_t>(row) * g.w,
                                b.buffer + static_cast<std::ptrdiff_t>(row) * b.pitch, g.w);
            }
            face.glyphs.push_back(std::move(g));
            it = left.erase(it);
        }
        if (FT_HAS_KERNING(ft)) {
            // Tries every ordered pair, since AV and VA kern differently. The work grows with the
            // square of the glyph count: 1000 glyphs make a million lookups.
            for (std::size_t i = first; i < face.glyphs.size(); ++i) {
                for (std::size_t j = first; j < face.glyphs.size(); ++j) {
                    const Glyph& a = face.glyphs[i];
                    const Glyph& b = face.glyphs[j];
                    FT_Vector k;
                    // Unscaled kerning is in font units, so dividing by the units per em gives em:
                    // -50 of 1000 is -0.05. Pairs without kerning are not stored, and a reader
                    // takes an absent pair as 0.
                    if (FT_Get_Kerning(ft, a.index, b.index, FT_KERNING_UNSCALED, &k) == 0 && k.x != 0)
                        face.kerns.push_back(Kern{a.codepoint, b.codepoint, static_cast<float>(k.x) / units});
                }
            }
        }
        FT_Done_Face(ft);
    }
    // Both faces add to the same set, so a character that either lacks is reported once.
    missing.insert(left.begin(), left.end());
    return true;
}

// Appends the value's raw bytes in the byte order of the machine running the tool. Callers name T
// explicitly because it fixes the field's width in the file.
template <class T>
void put(std::vector<char>& out, T v) {
    const auto* p = reinterpret_cast<const char*>(&v);
    out.insert(out.end(), p, p + sizeof v);
}

}  // namespace

// Gathers the characters, loads both faces, packs their glyphs and writes the result. Returns 2
// for wrong arguments and 1 when a font or the output fails; missing characters are only reported
// and still return 0.
int main(int argc, char** argv) {
    // sdfatlas OUT REGULAR.ttf BOLD.ttf [--fallback REGULAR.ttf BOLD.ttf]... TEXTFILE...
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: sdfatlas OUT REGULAR.ttf BOLD.ttf [--fallback REGULAR.ttf BOLD.ttf]... "
                     "[TEXT FILE or FOLDER]...\n");
        return 2;
    }
    // Index 0 is the regular face and 1 the bold. The main font goes first, as loadFace tries the
    // fonts in this order.
    std::vector<const char*> fonts[2] = {{argv[2]}, {argv[3]}};
    int texts = 4;
    // Fallbacks are recognised only directly after the two main fonts. Behind the first text
    // argument the word would be taken for a path.
    while (texts < argc && std::strcmp(argv[texts], "--fallback") == 0) {
        // Both names must exist: with argc 6 and texts 4, only argv[5] follows the option, and 4 +
        // 2 >= 6 stops here.
        if (texts + 2 >= argc) {
            std::fprintf(stderr, "sdfatlas: --fallback takes a regular and a bold font\n");
            return 2;
        }
        fonts[0].push_back(argv[texts + 1]);
        fonts[1].push_back(argv[texts + 2]);
        texts += 3;
    }
    // Both faces are built from this one set.
    std::set<std::uint32_t> chars;
    for (std::uint32_t c = 0x20; c < 0x7F; ++c) chars.insert(c);
    for (std::uint32_t c = 0xA0; c <= 0xFF; ++c) chars.insert(c);
    chars.insert(0x2026);  // the ellipsis
    for (int i = texts; i < argc; ++i) {
        namespace fs = std::filesystem;
        std::vector<fs::path> files;
        std::error_code ec;
        // With the error code these tests do not throw, and an argument that is neither a folder
        // nor a regular file adds no characters.
        if (fs::is_directory(argv[i], ec)) {
            for (const auto& e : fs::recursive_directory_iterator(argv[i], ec))
                if (e.is_regular_file() && e.path().string().find("node_modules") == std::string::npos)
                    files.push_back(e.path());
        } else if (fs::is_regular_file(argv[i], ec)) {
            files.emplace_back(argv[i]);
        }
        for (const fs::path& f : files) {
            const std::string ext = f.extension().string();
            // The extension also decides for files named directly on the command line.
            if (ext != ".json" && ext != ".po" && ext != ".txt" && ext != ".cpp" && ext != ".h") continue;
            std::ifstream in(f, std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            decode(text, chars);
            escapes(text, chars);
        }
    }

    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return 1;
    FT_Int spread = kSpread;
    // Must come before loadFace renders the first glyph. The header states kSpread, so fields made
    // with another spread would be read with the wrong distances.
    FT_Property_Set(lib, "sdf", "spread", &spread);
    Face faces[2];
    std::set<std::uint32_t> missing;
    if (!loadFace(lib, fonts[0], chars, faces[0], missing) || !loadFace(lib, fonts[1], chars, faces[1], missing))
        return 1;
    FT_Done_FreeType(lib);

    // Shelves, tallest glyphs first so the rows stay tight.
    std::vector<Glyph*> order;
    // The pointers go into the faces' vectors, so no glyph may be added or removed from here until
    // the file is built.
    for (Face& f : faces)
        for (Glyph& g : f.glyphs) order.push_back(&g);
    // A stable sort keeps glyphs of equal height in face and load order, so the same input gives
    // the same atlas.
    std::stable_sort(order.begin(), order.end(), [](const Glyph* a, const Glyph* b) { return a->h > b->h; });
    int x = 0, y = 0, shelf = 0;
    for (Glyph* g : order) {
        if (g->w == 0) continue;
        // Each glyph takes one extra column and each shelf one extra row, which keeps neighbours
        // apart. A glyph 30 wide fits at x = 993, since 993 + 31 = 1024; at 994 it starts a new
        // shelf.
        if (x + g->w + 1 > kWidth) {
            x = 0;
            y += shelf + 1;
            shelf = 0;
        }
        g->x = static_cast<std::uint16_t>(x);
        g->y = static_cast<std::uint16_t>(y);
        x += g->w + 1;
        shelf = std::max<int>(shelf, g->h);
    }
    // The smallest power of two that holds the last shelf: a bottom edge at 350 gives 512. With no
    // images at all it stays 1.
    int height = 1;
    while (height < y + shelf) height *= 2;
    // Zero is the far outside in these fields, so the gaps between glyphs read as empty.
    std::vector<std::uint8_t> atlas(static_cast<std::size_t>(kWidth) * height, 0);
    for (Glyph* g : order)
        for (int row = 0; row < g->h; ++row)
            std::memcpy(atlas.data() + static_cast<std::size_t>(g->y + row) * kWidth + g->x,
                        g->pixels.data() + static_cast<std::size_t>(row) * g->w, g->w);

    std::vector<char> out;
    // From here the order and width of the fields are the file format. A change to either must be
    // made in the reader as well.
    out.insert(out.end(), {'S', 'D', 'F', 'A'});
    put<std::uint32_t>(out, 1);
    put<std::uint32_t>(out, kWidth);
    put<std::uint32_t>(out, static_cast<std::uint32_t>(height));
    put<float>(out, static_cast<float>(kEm));
    put<float>(out, static_cast<float>(kSpread));
    // The number of faces that follow, regular first.
    put<std::uint32_t>(out, 2);
    for (const Face& f : faces) {
        put<float>(out, f.ascender);
        put<float>(out, f.descender);
        put<std::uint32_t>(out, static_cast<std::uint32_t>(f.glyphs.size()));
        // A glyph record is 24 bytes: the codepoint, three floats and four 16-bit numbers.
        for (const Glyph& g : f.glyphs) {
            put<std::uint32_t>(out, g.codepoint);
            put<float>(out, g.advance);
            put<float>(out, g.left);
            put<float>(out, g.top);
            put<std::uint16_t>(out, g.x);
            put<std::uint16_t>(out, g.y);
            put<std::uint16_t>(out, g.w);
            put<std::uint16_t>(out, g.h);
        }
        put<std::uint32_t>(out, static_cast<std::uint32_t>(f.kerns.size()));
        for (const Kern& k : f.kerns) {
            put<std::uint32_t>(out, k.left);
            put<std::uint32_t>(out, k.right);
            put<float>(out, k.value);
        }
    }
    // The pixels come last and without a count: the reader gets their length, width times height,
    // from the header.
    out.insert(out.end(), atlas.begin(), atlas.end());
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    // A file that did not open leaves the stream failed and the write does nothing, so this test
    // catches that case too.
    if (!file) {
        std::fprintf(stderr, "sdfatlas: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("sdfatlas: %zu characters, %zu and %zu glyphs, %zu and %zu kerning pairs, %dx%d\n", chars.size(),
                faces[0].glyphs.size(), faces[1].glyphs.size(), faces[0].kerns.size(), faces[1].kerns.size(), kWidth,
                height);
    // Drawn as '?' by the gl renderer: named, so a new text in an uncovered script is noticed.
    for (std::uint32_t cp : missing) std::printf("sdfatlas: no font has U+%04X\n", cp);
    return 0;
}
