/*
 * Exercises the resource loader against real files in a temporary folder, covering texture and
 * text loads, caching, decoding, path rules and symlinks. A typical test writes files below root_,
 * loads them through resources_ and then looks at both the result and the captured log. The log
 * separates two kinds of empty result: a resource that is simply absent stays quiet, while a
 * refused path or a damaged file leaves a warning. Loops over cases clear the capture first so
 * that counts belong to one case.
 */
#include "platform/resources/Resources.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log/Log.h"
#include "platform/resources/PngCodec.h"
#include "tests/platform/resources/RawPng.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// The buffer holds four bytes per pixel, row after row, so its length should be width * height *
// 4.
Bytes rgbaPng(int width, int height, Bytes rgba) { return PngCodec::encode(RgbaImage{width, height, std::move(rgba)}); }

/// A fresh folder per test: <tmp>/root is the resource root, <tmp> itself lies outside it.
class ResourcesTest : public ::testing::Test {
protected:
    // Process id and test name keep parallel runs apart, and the first remove_all clears what an
    // aborted run with the same id may have left. The members are initialised before this body
    // runs, so resources_ is constructed while its root folder does not exist yet.
    ResourcesTest()
        : base_(fs::temp_directory_path() / ("resources-test-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          root_(base_ / "root") {
        fs::remove_all(base_);
        fs::create_directories(root_);
        log_.addSink(capture_);
    }
    ~ResourcesTest() override {
        // The overload with an error code reports failure without throwing, which a destructor
        // must not do.
        std::error_code ec;
        fs::remove_all(base_, ec);
    }

    static void write(const fs::path& file, const Bytes& bytes) {
        fs::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static void write(const fs::path& file, std::string_view text) { write(file, Bytes(text.begin(), text.end())); }
    // Counts warnings only; comparing with the number of all lines shows whether anything else was
    // logged.
    std::size_t warnings() const {
        std::size_t n = 0;
        for (const LogLine& line : capture_->lines()) n += line.level == LogLevel::Warning ? 1 : 0;
        return n;
    }

    // The declaration order matters: root_ is built from base_, and resources_ from root_ and
    // log_.
    fs::path base_;
    fs::path root_;
    Log log_;
    std::shared_ptr<CaptureLogSink> capture_ = std::make_shared<CaptureLogSink>();
    Resources resources_{root_, log_};
};

TEST_F(ResourcesTest, LoadsPngAsNamedRgbaTexture) {
    // Six different pixels show swapped channels, rows or columns. The third is blue with alpha 0
    // and must come back unchanged, so colour may not be premultiplied or cleared where it is
    // transparent.
    const Bytes pixels = {255, 0, 0, 255, 0,   255, 0,   128, 0, 0, 255, 0,  //
                          1,   2, 3, 4,   250, 251, 252, 253, 9, 8, 7,   6};
    write(root_ / "100percent/flags/DE.png", rgbaPng(3, 2, pixels));

    auto texture = resources_.loadTexture("100percent/flags/DE");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->name(), "DE");
    EXPECT_EQ(texture->width(), 3);
    EXPECT_EQ(texture->height(), 2);
    EXPECT_EQ(texture->pixels(), pixels);
    EXPECT_TRUE(capture_->lines().empty());
}

TEST_F(ResourcesTest, SecondLoadIsServedFromCacheWithoutDisk) {
    write(root_ / "100percent/loading.png", rgbaPng(1, 1, {1, 2, 3, 4}));
    auto first = resources_.loadTexture("100percent/loading");
    ASSERT_NE(first, nullptr);

    fs::remove(root_ / "100percent/loading.png");
    // With the file gone, an equal pointer can only be the object from the first load.
    EXPECT_EQ(resources_.loadTexture("100percent/loading"), first);
    // Another path to the same name is its own entry and finds nothing now.
    EXPECT_EQ(resources_.loadTexture("200percent/loading"), nullptr);
}

TEST_F(ResourcesTest, MissingResourceIsEmptyAndQuiet) {
    EXPECT_EQ(resources_.loadTexture("100percent/flags/ZZ"), nullptr);
    EXPECT_EQ(resources_.loadText("100percent/LabelStyle", ".json"), std::nullopt);
    fs::create_directories(root_ / "100percent/flags/QQ.png");  // a folder, not a file
    EXPECT_EQ(resources_.loadTexture("100percent/flags/QQ"), nullptr);
    EXPECT_TRUE(capture_->lines().empty());
}

TEST_F(ResourcesTest, RootThatDoesNotExistGivesEmptyLoads) {
    Resources none(base_ / "nowhere", log_);
    // A sibling folder whose name begins with the root's name; its a.png must not be taken for one
    // inside the root.
    write(base_ / "nowhere-but-close/a.png", rgbaPng(1, 1, {0, 0, 0, 0}));
    EXPECT_EQ(none.loadTexture("a"), nullptr);
    EXPECT_EQ(none.loadText("a", ".png"), std::nullopt);
    EXPECT_EQ(none.root(), base_ / "nowhere");
}

// The image is given as raw scanlines in its own format, expected as four bytes per pixel.
struct FormatCase {
    const char* label;
    RawPng png;
    Bytes expected;
};

TEST_F(ResourcesTest, DecodesEveryColourTypeToRgba8) {
    // Samples smaller than a byte start at the high bits: 0b10100000 is white, black, white, then
    // padding. The 16-bit samples repeat one byte, such as 0x8080, so taking the high byte and
    // scaling the value both give 128. In the 4-bit palette case 0x01 holds the indices 0 and 1,
    // and index 1, beyond the end of the tRNS data, is opaque.
    const FormatCase cases[] = {
        {"gray 8", {3, 1, 8, 0, {0, 128, 255}, {}, {}}, {0, 0, 0, 255, 128, 128, 128, 255, 255, 255, 255, 255}},
        {"gray 1-bit", {3, 1, 1, 0, {0b10100000}, {}, {}}, {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
        {"gray+alpha 8", {1, 1, 8, 4, {100, 50}, {}, {}}, {100, 100, 100, 50}},
        {"gray+alpha 16", {1, 1, 16, 4, {0x80, 0x80, 0xff, 0xff}, {}, {}}, {128, 128, 128, 255}},
        {"rgb 8", {1, 2, 8, 2, {10, 20, 30, 40, 50, 60}, {}, {}}, {10, 20, 30, 255, 40, 50, 60, 255}},
        {"rgb 16", {1, 1, 16, 2, {0xff, 0xff, 0x00, 0x00, 0x80, 0x80}, {}, {}}, {255, 0, 128, 255}},
        {"rgba 16", {1, 1, 16, 6, {0x40, 0x40, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff}, {}, {}}, {64, 0, 255, 255}},
        {"palette 4-bit with tRNS",
         {2, 1, 4, 3, {0x01}, {200, 100, 50, 1, 2, 3}, {255}},
         {200, 100, 50, 255, 1, 2, 3, 255}},
        {"palette 8-bit with alpha",
         {2, 1, 8, 3, {1, 0}, {200, 100, 50, 1, 2, 3}, {255, 0}},
         {1, 2, 3, 0, 200, 100, 50, 255}},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The position in the table gives every case its own file name, so the cache cannot answer
        // with the texture of an earlier case.
        const std::string name = std::string("fmt-") + std::to_string(&c - cases);
        write(root_ / (name + ".png"), encodeRaw(c.png));
        auto texture = resources_.loadTexture(name);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->width(), static_cast<int>(c.png.width));
        EXPECT_EQ(texture->height(), static_cast<int>(c.png.height));
        EXPECT_EQ(texture->pixels(), c.expected);
    }
    EXPECT_EQ(warnings(), 0u);
}

TEST_F(ResourcesTest, DamagedOrHostileFilesGiveEmptyAndOneWarning) {
    const Bytes good = rgbaPng(8, 8, Bytes(8 * 8 * 4, 77));
    Bytes badCrc = good;
    // The file ends with 12 bytes of IEND after the 4 bytes of the IDAT CRC, so 20 from the end is
    // among the last four data bytes.
    badCrc[badCrc.size() - 20] ^= 0xff;  // inside the IDAT data, so its CRC no longer matches
    // The 5000 bytes match the header, leaving the width as the only thing wrong with this image.
    Bytes huge = encodeRaw({5000, 1, 8, 0, Bytes(5000, 0), {}, {}});
    Bytes oversized = good;
    // Zeros after a complete image, one byte more than allowed, so the size alone is the reason to
    // refuse it.
    oversized.resize(Resources::maxTextureFileBytes + 1, 0);

    const struct {
        const char* label;
        Bytes bytes;
    } cases[] = {
        {"empty file", {}},
        {"text, not a PNG", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"signature only", Bytes(good.begin(), good.begin() + 8)},
        {"truncated in the header", Bytes(good.begin(), good.begin() + 20)},
        {"truncated in the pixels", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2))},
        {"corrupt data", badCrc},
        {"width beyond the limit", huge},
        {"file beyond the size limit", oversized},
        {"palette image without palette", encodeRaw({1, 1, 8, 3, {0}, {}, {}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        capture_->clear();
        const std::string name = std::string("bad-") + std::to_string(&c - cases);
        write(root_ / (name + ".png"), c.bytes);
        EXPECT_EQ(resources_.loadTexture(name), nullptr);
        EXPECT_EQ(warnings(), 1u);
        // Together with the count above: exactly one warning and no line of another level.
        EXPECT_EQ(capture_->lines().size(), 1u);
    }
}

TEST_F(ResourcesTest, UnsafePathsAreRefusedBeforeAnyFileAccess) {
    // Each case has a real PNG planted where a naive join of root and path would land.
    const Bytes png = rgbaPng(1, 1, {1, 1, 1, 1});
    write(base_ / "x.png", png);
    write(root_ / "a/b.png", png);
    write(root_ / "a.png", png);
    write(root_ / "a\\b.png", png);
    write(root_ / "C:x.png", png);
    // A C string made from "b\0c.png" ends at the zero and names this file, hence one without an
    // extension.
    write(root_ / "b", png);
    write(root_ / "b.png", png);

    // Kept in a variable because the table below holds only views, which must not outlive the
    // text.
    const std::string absolute = (base_ / "x").string();
    const std::string_view cases[] = {
        "../x",
        "a/../../x",
        "a/../b",
        "/etc/passwd",
        absolute,
        "a\\b",
        std::string_view("b\0c", 3),
        std::string_view("b\0", 2),
        "",
        "./a",
        "a/./b",
        "a/.",
        ".",
        "..",
        "C:x",
        "a//b",
        "a/",
        "/",
        "p\nq",
        "p\x7fq",
        "p\tq",
    };
    for (std::string_view path : cases) {
        // Prints zeros and control characters as escapes, so the failing case can be told apart.
        SCOPED_TRACE(::testing::PrintToString(std::string(path)));
        EXPECT_FALSE(Resources::isSafePath(path));
        capture_->clear();
        EXPECT_EQ(resources_.loadTexture(path), nullptr);
        EXPECT_EQ(resources_.loadText(path, ".png"), std::nullopt);
        // One warning from the texture load and one from the text load.
        EXPECT_EQ(warnings(), 2u);
    }
    // Harmless characters throughout, so the length alone must rule it out.
    EXPECT_FALSE(Resources::isSafePath(std::string(2000, 'a')));
}

TEST_F(ResourcesTest, OrdinaryPathsAreSafe) {
    // Dots count only when a segment is exactly "." or "..", so "..a", "a.." and "..." are
    // ordinary names. Bytes outside ASCII are allowed too.
    for (std::string_view path : {"a", "100percent/flags/DE", "a.b/c", "..a", "a..", "...", "x-y_z/é"}) {
        SCOPED_TRACE(std::string(path));
        EXPECT_TRUE(Resources::isSafePath(path));
    }
}

TEST_F(ResourcesTest, SymlinksMayNotLeadOutOfTheRoot) {
    const Bytes png = rgbaPng(1, 1, {5, 6, 7, 8});
    write(base_ / "secret.png", png);
    write(base_ / "secret.json", std::string_view("{}"));
    write(root_ / "real/inside.png", png);
    fs::create_symlink(base_ / "secret.png", root_ / "leak.png");
    fs::create_symlink(base_ / "secret.json", root_ / "leak.json");
    // Makes up/secret a path without any dot segment that still ends outside the root, so looking
    // at the text of the path is not enough; the resolved location decides.
    fs::create_directory_symlink(base_, root_ / "up");
    fs::create_symlink(root_ / "real/inside.png", root_ / "alias.png");

    for (std::string_view path : {"leak", "up/secret"}) {
        SCOPED_TRACE(std::string(path));
        capture_->clear();
        EXPECT_EQ(resources_.loadTexture(path), nullptr);
        EXPECT_EQ(warnings(), 1u);
    }
    EXPECT_EQ(resources_.loadText("leak", ".json"), std::nullopt);

    // A link that stays inside is an ordinary resource.
    auto alias = resources_.loadTexture("alias");
    ASSERT_NE(alias, nullptr);
    // The name comes from the path that was asked for, not from the file the link leads to.
    EXPECT_EQ(alias->name(), "alias");
}

TEST_F(ResourcesTest, RootReachedThroughSymlinkStillWorks) {
    write(root_ / "100percent/flags/FR.png", rgbaPng(1, 1, {0, 0, 255, 255}));
    // Files resolve to places under root_, not under linked-root, so a containment check has to
    // resolve the root as well or it would refuse them all.
    fs::create_directory_symlink(root_, base_ / "linked-root");
    Resources linked(base_ / "linked-root", log_);
    EXPECT_NE(linked.loadTexture("100percent/flags/FR"), nullptr);
    EXPECT_TRUE(capture_->lines().empty());
}

TEST_F(ResourcesTest, LoadTextReadsWholeFileWithExtension) {
    const std::string style = "{\"fontSize\": 16,\n \"alignment\": \"MiddleLeft\"}\n";
    write(root_ / "100percent/LabelStyle.json", std::string_view(style));
    write(root_ / "notes", std::string_view("plain"));

    EXPECT_EQ(resources_.loadText("100percent/LabelStyle", ".json"), style);
    // An empty extension is allowed and reads the path exactly as given.
    EXPECT_EQ(resources_.loadText("notes", ""), "plain");
    EXPECT_EQ(resources_.loadText("100percent/LabelStyle", ".txt"), std::nullopt);
    EXPECT_TRUE(capture_->lines().empty());

    // The extension is part of the path and held to the same rules.
    for (std::string_view extension : {"/../x", ".json/", "json", ".", ".a:b", ".a\\b"}) {
        SCOPED_TRACE(std::string(extension));
        // Joined to the path, "/../x" would climb back out of LabelStyle and ".json/" would end in
        // a slash.
        EXPECT_EQ(resources_.loadText("100percent/LabelStyle", extension), std::nullopt);
    }
}

TEST_F(ResourcesTest, LoadTextRefusesHugeFile) {
    // The view refers to a temporary string, which lives until write has returned.
    write(root_ / "big.json", std::string_view(std::string(Resources::maxTextFileBytes + 1, ' ')));
    EXPECT_EQ(resources_.loadText("big", ".json"), std::nullopt);
    EXPECT_EQ(warnings(), 1u);
}

}  // namespace
}  // namespace host
