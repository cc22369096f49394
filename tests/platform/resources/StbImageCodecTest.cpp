/*
 * Decodes the same PNG bytes with PngCodec and StbImageCodec and demands the same outcome from
 * both. The inputs are tiny images built by encodeRaw, damaged copies of one good file, and the
 * PNG files found under GAME_RESOURCE_DIR; they go through expectSameDecode, which takes the
 * libpng result as the reference. The last test runs the other way: StbImageCodec writes a file
 * and PngCodec reads it back.
 */
#include "platform/resources/StbImageCodec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/resources/PngCodec.h"
#include "tests/platform/resources/RawPng.h"

// The browser decodes with stb, the desktop with libpng: the same file must give the same
// pixels, and a file one refuses the other refuses too.

namespace host {
namespace {

// A file that both refuse passes too, provided stb's side filled in its error text. The ASSERT
// leaves only this helper, before an empty optional could be dereferenced, so the caller's loop
// goes on to its next file.
void expectSameDecode(const Bytes& file, const std::string& label) {
    SCOPED_TRACE(label);
    std::string libpngError;
    std::string stbError;
    const auto reference = PngCodec::decode(file, libpngError);
    const auto stb = StbImageCodec::decode(file, stbError);
    ASSERT_EQ(stb.has_value(), reference.has_value()) << "libpng: " << libpngError << "; stb: " << stbError;
    if (!reference) {
        EXPECT_FALSE(stbError.empty());
        return;
    }
    EXPECT_EQ(stb->width, reference->width);
    EXPECT_EQ(stb->height, reference->height);
    EXPECT_TRUE(stb->rgba == reference->rgba);
}

// Samples are given packed but without PNG's filter bytes: 1x2 rgb 8 is 6 bytes. In the 4-bit gray
// case 0x3c holds samples 3 and 12, which scale by 17 to 51 and 204. The 4-bit palette case has
// one tRNS entry for two colours, so index 1 has to come out opaque.
TEST(StbImageCodec, EveryColourTypeDecodesAsLibpngDecodesIt) {
    const struct {
        const char* label;
        RawPng png;
    } cases[] = {
        {"gray 8", {3, 1, 8, 0, {0, 128, 255}, {}, {}}},
        {"gray 1-bit", {3, 1, 1, 0, {0b10100000}, {}, {}}},
        {"gray 4-bit", {2, 1, 4, 0, {0x3c}, {}, {}}},
        {"gray 8 with tRNS", {2, 1, 8, 0, {7, 9}, {}, {0, 7}}},
        {"gray+alpha 8", {1, 1, 8, 4, {100, 50}, {}, {}}},
        {"gray+alpha 16", {1, 1, 16, 4, {0x80, 0x80, 0xff, 0xff}, {}, {}}},
        {"rgb 8", {1, 2, 8, 2, {10, 20, 30, 40, 50, 60}, {}, {}}},
        {"rgb 16", {2, 1, 16, 2, {0xff, 0xff, 0x00, 0x00, 0x80, 0x80, 0x12, 0x34, 0xfe, 0xdc, 0x00, 0x81}, {}, {}}},
        {"rgba 16 opaque", {1, 1, 16, 6, {0x40, 0x40, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff}, {}, {}}},
        {"rgba 8", {2, 1, 8, 6, {1, 2, 3, 0, 200, 100, 50, 128}, {}, {}}},
        {"palette 4-bit with tRNS", {2, 1, 4, 3, {0x01}, {200, 100, 50, 1, 2, 3}, {255}}},
        {"palette 8-bit with alpha", {2, 1, 8, 3, {1, 0}, {200, 100, 50, 1, 2, 3}, {255, 0}}},
    };
    for (const auto& c : cases) expectSameDecode(encodeRaw(c.png), c.label);
}

TEST(StbImageCodec, DamagedFilesAreRefusedAsLibpngRefusesThem) {
    const Bytes good = encodeRaw({8, 8, 8, 6, Bytes(8 * 8 * 4, 77), {}, {}});
    Bytes badCrc = good;
    // The file ends with the 12-byte IEND chunk, preceded by the 4-byte IDAT CRC, so 20 from the
    // end is still pixel data.
    badCrc[badCrc.size() - 20] ^= 0xff;  // inside the IDAT data
    Bytes badLength = good;
    // The signature takes 8 bytes and the IHDR chunk 25, so byte 33 is the top byte of the next
    // chunk's length.
    badLength[33] = 0x7f;  // the IDAT chunk's length, far past the end
    const struct {
        const char* label;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"not a PNG", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"signature only", Bytes(good.begin(), good.begin() + 8)},
        {"cut in the header", Bytes(good.begin(), good.begin() + 20)},
        {"cut in the pixels", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2))},
        {"no end chunk", Bytes(good.begin(), good.end() - 12)},
        {"wrong CRC", badCrc},
        {"chunk longer than the file", badLength},
        {"width beyond the limit", encodeRaw({5000, 1, 8, 0, Bytes(5000, 0), {}, {}})},
        {"palette image without palette", encodeRaw({1, 1, 8, 3, {0}, {}, {}})},
    };
    for (const auto& c : cases) expectSameDecode(c.bytes, c.label);
}

// The artwork the game ships: flags, loading ring, vignette at every density.
TEST(StbImageCodec, TheGamesArtworkDecodesAsLibpngDecodesIt) {
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(GAME_RESOURCE_DIR)) {
        if (entry.path().extension() != ".png") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        expectSameDecode(bytes, entry.path().string());
        ++files;
    }
    // Without a minimum count, a wrong or empty directory would pass with nothing compared.
    EXPECT_GT(files, 100);
}

TEST(StbImageCodec, WrittenFilesReadBackThroughLibpng) {
    RgbaImage image{3, 2, {}};
    // The largest value is 23 * 11 = 253, so the 24 bytes are all different and a swapped channel
    // or row shows up.
    for (int i = 0; i < 3 * 2 * 4; ++i) image.rgba.push_back(static_cast<std::uint8_t>(i * 11));
    const Bytes file = StbImageCodec::encode(image);
    std::string error;
    const auto back = PngCodec::decode(file, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->rgba, image.rgba);
    // A 2x2 image needs 16 bytes; with only 3 the encoder has to return an empty result.
    EXPECT_TRUE(StbImageCodec::encode(RgbaImage{2, 2, Bytes(3)}).empty());
}

}  // namespace
}  // namespace host
