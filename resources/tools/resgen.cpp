// Writes the game's generated artwork for every density folder: country flags scaled from small
// source flags (placeholders where a source is missing), the loading ring and the vignette.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/resources/PngCodec.h"

namespace fs = std::filesystem;
using host::PngCodec;
using host::RgbaImage;

namespace {

constexpr int kFlagWidth = 56;
constexpr int kFlagHeight = 42;
constexpr int kLoadingSize = 32;
constexpr int kVignetteSize = 64;
constexpr int kSupersample = 4;

struct Density {
    const char* folder;
    int scale;
};
constexpr std::array<Density, 2> kDensities{{{"100percent", 1}, {"200percent", 2}}};

/// Premultiplied colour in 0..1, the space where resampling and coverage blending are correct.
struct Colour {
    double r = 0, g = 0, b = 0, a = 0;
};

Colour opaque(double r, double g, double b) { return {r, g, b, 1.0}; }

class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height), pixels_(std::size_t(width) * height) {}

    int width() const { return width_; }
    int height() const { return height_; }
    Colour& at(int x, int y) { return pixels_[std::size_t(y) * width_ + x]; }
    const Colour& at(int x, int y) const { return pixels_[std::size_t(y) * width_ + x]; }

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
                    const double u = (x + (sx + 0.5) / n) / canvas.width();
                    const double v = (y + (sy + 0.5) / n) / canvas.height();
                    const Colour c = shade(u, v);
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

Canvas fromImage(const RgbaImage& image) {
    Canvas canvas(image.width, image.height);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = &image.rgba[(std::size_t(y) * image.width + x) * 4];
            const double a = p[3] / 255.0;
            canvas.at(x, y) = {p[0] / 255.0 * a, p[1] / 255.0 * a, p[2] / 255.0 * a, a};
        }
    }
    return canvas;
}

/// Area resampling: each target pixel averages the source pixels it covers, weighted by overlap.
/// Upscaled pixel art stays crisp with one soft pixel at each edge, unlike bilinear blur.
Canvas resample(const Canvas& source, int width, int height) {
    Canvas out(width, height);
    const double sx = double(source.width()) / width;
    const double sy = double(source.height()) / height;
    for (int y = 0; y < height; ++y) {
        const double y0 = y * sy;
        const double y1 = (y + 1) * sy;
        for (int x = 0; x < width; ++x) {
            const double x0 = x * sx;
            const double x1 = (x + 1) * sx;
            Colour sum;
            double total = 0;
            for (int iy = int(std::floor(y0)); iy < int(std::ceil(y1)) && iy < source.height(); ++iy) {
                const double wy = std::min(y1, iy + 1.0) - std::max(y0, double(iy));
                for (int ix = int(std::floor(x0)); ix < int(std::ceil(x1)) && ix < source.width(); ++ix) {
                    const double w = wy * (std::min(x1, ix + 1.0) - std::max(x0, double(ix)));
                    const Colour& c = source.at(ix, iy);
                    sum.r += c.r * w;
                    sum.g += c.g * w;
                    sum.b += c.b * w;
                    sum.a += c.a * w;
                    total += w;
                }
            }
            out.at(x, y) = {sum.r / total, sum.g / total, sum.b / total, sum.a / total};
        }
    }
    return out;
}

Colour fromHue(double hue, double saturation, double value) {
    const double h = std::fmod(hue, 1.0) * 6.0;
    const double c = value * saturation;
    const double x = c * (1.0 - std::fabs(std::fmod(h, 2.0) - 1.0));
    const double m = value - c;
    const std::array<std::array<double, 3>, 6> sectors{
        {{c, x, 0}, {x, c, 0}, {0, c, x}, {0, x, c}, {x, 0, c}, {c, 0, x}}};
    const auto& s = sectors[std::min(5, int(h))];
    return opaque(s[0] + m, s[1] + m, s[2] + m);
}

std::uint32_t fnv1a(const std::string& text) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
    return hash;
}

/// Two bands in colours taken from the code, crossed by a pale diagonal so nobody mistakes it for
/// a real flag.
Canvas placeholderFlag(const std::string& code, int width, int height) {
    const std::uint32_t hash = fnv1a(code);
    const double hue = (hash & 0xffff) / 65536.0;
    const Colour top = fromHue(hue, 0.55, 0.80);
    const Colour bottom = fromHue(hue + 0.33 + ((hash >> 16) & 0xff) / 256.0 * 0.33, 0.55, 0.60);
    const Colour stripe = opaque(0.92, 0.92, 0.92);
    // Distance from the corner-to-corner diagonal, in flag heights.
    const double w = width;
    const double h = height;
    const double perHeight = w / std::sqrt(w * w + h * h);
    Canvas canvas(width, height);
    render(canvas, [&](double u, double v) {
        if (std::fabs(u - v) * perHeight < 0.08) return stripe;
        return v < 0.5 ? top : bottom;
    });
    return canvas;
}

/// Grey with a question mark: the flag of an undetermined country.
Canvas unknownFlag(int width, int height) {
    static constexpr std::array<const char*, 7> glyph{".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."};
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
        if (r < 0.30 || r > 0.46) return Colour{};
        const double turn = std::fmod(std::atan2(dy, dx) / (2 * kPi) + 1.0, 1.0);
        const double span = 5.0 / 6.0;
        if (turn > span) return Colour{};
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
        const double t = std::clamp((std::sqrt(dx * dx + dy * dy) - 0.45) / 0.95, 0.0, 1.0);
        return Colour{0, 0, 0, 0.8 * t * t * (3 - 2 * t)};
    });
    return canvas;
}

std::optional<RgbaImage> readPng(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto image = PngCodec::decode(bytes, error);
    if (!image) std::cerr << "resgen: warning: cannot decode " << file.string() << ": " << error << "\n";
    return image;
}

bool writePng(const fs::path& file, const Canvas& canvas) {
    const std::vector<std::uint8_t> bytes = PngCodec::encode(canvas.toImage());
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (bytes.empty() || !out) {
        std::cerr << "resgen: cannot write " << file.string() << "\n";
        return false;
    }
    return true;
}

std::optional<std::vector<std::string>> readCodes(const fs::path& file) {
    std::ifstream in(file);
    if (!in) {
        std::cerr << "resgen: cannot read " << file.string() << "\n";
        return std::nullopt;
    }
    std::vector<std::string> codes;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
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
    app.add_option("--flags", flagSource, "Folder of source flags named by lower-case code")->required();
    app.add_option("--out", outDir, "Resource folder to write")->required();
    CLI11_PARSE(app, argc, argv);

    const auto codes = readCodes(codesFile);
    if (!codes) return 1;

    const bool haveSources = fs::is_directory(flagSource);
    if (!haveSources) {
        std::cerr << "resgen: warning: no flag folder " << flagSource.string()
                  << " (install famfamfam-flag-png); every flag is a placeholder\n";
    }

    std::vector<std::string> placeholders;
    bool ok = true;
    for (const std::string& code : *codes) {
        std::optional<Canvas> source;
        if (code != "XX" && haveSources) {
            if (auto image = readPng(flagSource / (lowerCase(code) + ".png"))) source = fromImage(*image);
        }
        if (!source && code != "XX") placeholders.push_back(code);
        for (const Density& density : kDensities) {
            const int width = kFlagWidth * density.scale;
            const int height = kFlagHeight * density.scale;
            const Canvas flag = code == "XX" ? unknownFlag(width, height)
                                : source     ? resample(*source, width, height)
                                             : placeholderFlag(code, width, height);
            ok = writePng(outDir / density.folder / "flags" / (code + ".png"), flag) && ok;
        }
    }
    for (const Density& density : kDensities) {
        ok = writePng(outDir / density.folder / "loading.png", loadingRing(kLoadingSize * density.scale)) && ok;
        ok = writePng(outDir / density.folder / "vignette.png", vignette(kVignetteSize * density.scale)) && ok;
    }

    std::ofstream list(outDir / "placeholder-flags.txt", std::ios::trunc);
    for (const std::string& code : placeholders) list << code << "\n";
    list.close();
    if (!list) {
        std::cerr << "resgen: cannot write the placeholder list\n";
        ok = false;
    }
    if (haveSources && !placeholders.empty()) {
        std::cerr << "resgen: " << placeholders.size() << " flags are placeholders, see "
                  << (outDir / "placeholder-flags.txt").string() << "\n";
    }
    return ok ? 0 : 1;
}
