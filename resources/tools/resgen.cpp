// Writes the game's generated artwork for every density folder: country flags rendered from vector
// sources at each density's size, the loading ring and the vignette.

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/resources/PngCodec.h"

namespace fs = std::filesystem;
using host::PngCodec;
using host::RgbaImage;

namespace {

// Pixel sizes at scale 1. Flags are 4:3, so the 200percent folder gets 112 by 84.
constexpr int kFlagWidth = 56;
constexpr int kFlagHeight = 42;
constexpr int kLoadingSize = 32;
constexpr int kVignetteSize = 64;
// Samples per pixel along each axis: 4 gives 16 samples for each pixel.
constexpr int kSupersample = 4;

// One output folder and its size multiplier. The folder names match the default resource prefixes
// of ScreenCtrl, so a rename has to be made in both places.
struct Density {
    const char* folder;
    int scale;
};
constexpr std::array<Density, 2> kDensities{{{"100percent", 1}, {"200percent", 2}}};

/// Premultiplied colour in 0..1, the space where resampling and coverage blending are correct.
struct Colour {
    double r = 0, g = 0, b = 0, a = 0;
};

// At alpha 1 the straight and premultiplied forms are equal, so the values need no conversion.
Colour opaque(double r, double g, double b) { return {r, g, b, 1.0}; }

// Pixels lie row by row from the top and start out fully transparent. at does no bounds check;
// callers keep x and y inside the size.
class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height), pixels_(std::size_t(width) * height) {}

    int width() const { return width_; }
    int height() const { return height_; }
    Colour& at(int x, int y) { return pixels_[std::size_t(y) * width_ + x]; }
    const Colour& at(int x, int y) const { return pixels_[std::size_t(y) * width_ + x]; }

    // PNG holds straight alpha, so the premultiplication is divided out here. A pixel of red 0.25
    // at alpha 0.5 has straight red 0.5 and is stored as 128 with alpha 128. Zero alpha yields
    // black instead of a division by zero.
    RgbaImage toImage() const {
        RgbaImage image{width_, height_, {}};
        image.rgba.reserve(pixels_.size() * 4);
        for (const Colour& c : pixels_) {
            const double a = std::clamp(c.a, 0.0, 1.0);
            const auto channel = [a](double premultiplied) {
                const double straight = a > 0 ? premultiplied / a : 0.0;
                return static_cast<std::uint8_t>(std::lround(std::clamp(straight, 0.0, 1.0) * 255.0));
            };
            image.rgba.push_back(channel(c.r));
            image.rgba.push_back(channel(c.g));
            image.rgba.push_back(channel(c.b));
            image.rgba.push_back(static_cast<std::uint8_t>(std::lround(a * 255.0)));
        }
        return image;
    }

private:
    int width_;
    int height_;
    std::vector<Colour> pixels_;
};

/// Fills every pixel with the average of `shade` over a grid of sample points, so shapes get
/// smooth edges. `shade` takes coordinates in 0..1 across the canvas and returns a colour.
template <class Shade>
void render(Canvas& canvas, Shade shade) {
    const int n = kSupersample;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            Colour sum;
            for (int sy = 0; sy < n; ++sy) {
                for (int sx = 0; sx < n; ++sx) {
                    // Samples sit at the centres of the sub-cells: for x = 0 they fall at 0.125,
                    // 0.375, 0.625 and 0.875 of the pixel.
                    const double u = (x + (sx + 0.5) / n) / canvas.width();
                    const double v = (y + (sy + 0.5) / n) / canvas.height();
                    const Colour c = shade(u, v);
                    // `shade` returns straight colour, and weighting by alpha makes the sum
                    // premultiplied, so empty samples do not darken an edge. With 8 of 16 samples
                    // opaque white and the rest empty, the pixel becomes 0.5 in all four parts,
                    // which toImage turns back into white at half alpha.
                    sum.r += c.r * c.a;
                    sum.g += c.g * c.a;
                    sum.b += c.b * c.a;
                    sum.a += c.a;
                }
            }
            const double count = double(n) * n;
            canvas.at(x, y) = {sum.r / count, sum.g / count, sum.b / count, sum.a / count};
        }
    }
}

/// Grey with a question mark: the flag of an undetermined country.
Canvas unknownFlag(int width, int height) {
    static constexpr std::array<const char*, 7> glyph{".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."};
    // Whole-pixel cells keep the glyph sharp. Height 42 gives int(29.4) / 7 = 4, a glyph of 20 by
    // 28 at left 18 and top 7; height 84 gives 8, exactly double, so both densities show the same
    // design.
    const int cell = std::max(1, int(height * 0.7) / int(glyph.size()));
    const int glyphWidth = cell * 5;
    const int glyphHeight = cell * int(glyph.size());
    const int left = (width - glyphWidth) / 2;
    const int topEdge = (height - glyphHeight) / 2;
    const int border = std::max(1, height / 21);
    Canvas canvas(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Colour c = opaque(0.62, 0.62, 0.62);
            if (x < border || y < border || x >= width - border || y >= height - border) c = opaque(0.45, 0.45, 0.45);
            const int gx = x - left;
            const int gy = y - topEdge;
            // The range tests must come before the lookup, since they stop gx and gy from indexing
            // outside the glyph.
            if (gx >= 0 && gy >= 0 && gx < glyphWidth && gy < glyphHeight && glyph[gy / cell][gx / cell] == '#') {
                c = opaque(0.97, 0.97, 0.97);
            }
            canvas.at(x, y) = c;
        }
    }
    return canvas;
}

/// A white ring, open for a sixth of its turn, fading from its head to its tail, so a turning
/// copy shows the direction of travel.
Canvas loadingRing(int size) {
    constexpr double kPi = 3.14159265358979323846;
    Canvas canvas(size, size);
    render(canvas, [](double u, double v) {
        const double dx = u - 0.5;
        const double dy = v - 0.5;
        const double r = std::sqrt(dx * dx + dy * dy);
        // Radii are fractions of the canvas width: at 32 pixels the ring runs from 9.6 to about
        // 14.7 pixels from the centre.
        if (r < 0.30 || r > 0.46) return Colour{};
        // atan2 gives -0.5 to 0.5 of a turn; adding 1 and taking the remainder moves that into 0
        // up to 1. Because v grows downwards, the turn runs clockwise from the right-hand side.
        const double turn = std::fmod(std::atan2(dy, dx) / (2 * kPi) + 1.0, 1.0);
        const double span = 5.0 / 6.0;
        if (turn > span) return Colour{};
        // Opacity rises from 0.15 at the start of the arc to 1 at 300 degrees, where the gap
        // begins.
        return Colour{1, 1, 1, 0.15 + 0.85 * turn / span};
    });
    return canvas;
}

/// Transparent centre darkening towards the edges and most of all in the corners.
Canvas vignette(int size) {
    Canvas canvas(size, size);
    render(canvas, [](double u, double v) {
        const double dx = (u - 0.5) * 2;
        const double dy = (v - 0.5) * 2;
        // The distance is 0 in the centre, 1 at the middle of an edge and about 1.41 in a corner.
        // Below 0.45 nothing is drawn; an edge gives t of about 0.58 and, after the smooth curve,
        // an alpha near 0.49; a corner is clamped to t = 1 and gets the full 0.8.
        const double t = std::clamp((std::sqrt(dx * dx + dy * dy) - 0.45) / 0.95, 0.0, 1.0);
        return Colour{0, 0, 0, 0.8 * t * t * (3 - 2 * t)};
    });
    return canvas;
}

/// Renders a vector flag to exactly width x height pixels; the sources are drawn for 4:3, as the
/// flag artwork is, so nothing is cut or letterboxed.
std::optional<Canvas> renderSvg(const fs::path& file, int width, int height) {
    GError* error = nullptr;
    // Captures `error` by reference, so it sees what a later library call stores there. It frees
    // the error, so each path that calls it must return at once. A failure reported by cairo alone
    // leaves `error` null.
    const auto fail = [&](const char* what) -> std::optional<Canvas> {
        std::cerr << "resgen: cannot " << what << " " << file.string() << ": "
                  << (error != nullptr ? error->message : "cairo error") << "\n";
        if (error != nullptr) g_error_free(error);
        return std::nullopt;
    };
    std::unique_ptr<RsvgHandle, decltype(&g_object_unref)> handle(rsvg_handle_new_from_file(file.c_str(), &error),
                                                                  g_object_unref);
    if (!handle) return fail("read");
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()), cairo_destroy);
    const RsvgRectangle viewport{0, 0, double(width), double(height)};
    // Cairo reports a failed surface or context through an error status, not a null pointer, and
    // that status sticks, so one check after drawing covers the creation calls too.
    if (rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &error) == FALSE ||
        cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
        return fail("render");
    }
    // Pending drawing has to be flushed before the pixels are read directly.
    cairo_surface_flush(surface.get());
    // Cairo's ARGB32 is premultiplied, one native-endian word per pixel, as the canvas keeps it.
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    // Rows may be padded, so the row offset uses the stride and not width * 4.
    const int stride = cairo_image_surface_get_stride(surface.get());
    Canvas canvas(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t p = 0;
            // Copying the whole word keeps the shifts below independent of byte order: 0x80800000
            // is red 128 and alpha 128, a half-transparent red.
            std::memcpy(&p, data + std::size_t(y) * stride + std::size_t(x) * 4, sizeof p);
            canvas.at(x, y) = {((p >> 16) & 0xff) / 255.0, ((p >> 8) & 0xff) / 255.0, (p & 0xff) / 255.0,
                               ((p >> 24) & 0xff) / 255.0};
        }
    }
    return canvas;
}

bool writePng(const fs::path& file, const Canvas& canvas) {
    const std::vector<std::uint8_t> bytes = PngCodec::encode(canvas.toImage());
    std::error_code ec;
    // A failure here is not reported on its own; the file then fails to open and the check below
    // catches it.
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing first flushes buffered data, so a late write error shows in the stream state. Empty
    // bytes also count as failure, although the file has been truncated by then.
    out.close();
    if (bytes.empty() || !out) {
        std::cerr << "resgen: cannot write " << file.string() << "\n";
        return false;
    }
    return true;
}

// One bad line, a blank one included, rejects the whole list, so no output is made from half-read
// input. An empty file is valid and gives no codes.
std::optional<std::vector<std::string>> readCodes(const fs::path& file) {
    std::ifstream in(file);
    if (!in) {
        std::cerr << "resgen: cannot read " << file.string() << "\n";
        return std::nullopt;
    }
    std::vector<std::string> codes;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // The casts matter because isupper is undefined for negative char values.
        if (line.size() != 2 || !std::isupper(static_cast<unsigned char>(line[0])) ||
            !std::isupper(static_cast<unsigned char>(line[1]))) {
            std::cerr << "resgen: " << file.string() << ":" << number << ": expected a two-letter upper-case code\n";
            return std::nullopt;
        }
        codes.push_back(line);
    }
    return codes;
}

std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Generates the density folders of the game's artwork"};
    fs::path codesFile;
    fs::path flagSource;
    fs::path outDir;
    app.add_option("--codes", codesFile, "Country codes, one upper-case code per line")->required();
    app.add_option("--flags", flagSource, "Folder of 4:3 SVG flags named by lower-case code")->required();
    app.add_option("--out", outDir, "Resource folder to write")->required();
    // Returns from main here on bad arguments or a help request.
    CLI11_PARSE(app, argc, argv);

    const auto codes = readCodes(codesFile);
    if (!codes) return 1;
    if (!fs::is_directory(flagSource)) {
        std::cerr << "resgen: no flag folder " << flagSource.string()
                  << " (the npm package flag-icons, installed by scripts/install-deps.sh)\n";
        return 1;
    }

    // A code the package has no flag for (a withdrawn one) shows the undetermined country's flag
    // rather than a made-up design; the list lets a test pin exactly which codes do.
    std::vector<std::string> fallbacks;
    bool ok = true;
    for (const std::string& code : *codes) {
        const fs::path source = flagSource / (lowerCase(code) + ".svg");
        // XX stands for the undetermined country and gets the drawn question mark even if the
        // folder has an xx.svg. That is expected, so it is not listed as a fallback.
        const bool drawn = code != "XX" && fs::is_regular_file(source);
        if (!drawn && code != "XX") fallbacks.push_back(code);
        for (const Density& density : kDensities) {
            const int width = kFlagWidth * density.scale;
            const int height = kFlagHeight * density.scale;
            // Vector flags are rendered anew at each density instead of being enlarged, so the
            // bigger ones stay sharp.
            const std::optional<Canvas> flag = drawn ? renderSvg(source, width, height) : unknownFlag(width, height);
            // `ok` comes last so that one failure does not stop the remaining files from being
            // written, and `flag` is tested before it is dereferenced.
            ok = flag && writePng(outDir / density.folder / "flags" / (code + ".png"), *flag) && ok;
        }
    }
    for (const Density& density : kDensities) {
        ok = writePng(outDir / density.folder / "loading.png", loadingRing(kLoadingSize * density.scale)) && ok;
        ok = writePng(outDir / density.folder / "vignette.png", vignette(kVignetteSize * density.scale)) && ok;
    }

    // Opening a stream creates no folders; outDir exists by now because writePng made the density
    // folders inside it.
    std::ofstream list(outDir / "fallback-flags.txt", std::ios::trunc);
    for (const std::string& code : fallbacks) list << code << "\n";
    list.close();
    if (!list) {
        std::cerr << "resgen: cannot write the fallback list\n";
        ok = false;
    }
    // A failed image or list makes the status 1, but files already written stay in place.
    return ok ? 0 : 1;
}
