// sceneplay --window under a real X server of the test's own: the window's frames as pictures,
// and the player's clicks and keys sent through the X test extension.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/KeyboardLayout.h"
#include "platform/resources/PngCodec.h"
#include "tests/app/RunProcess.h"
#include "tests/platform/window/ChildProcess.h"
#include "tests/platform/window/XServer.h"
#include "tests/platform/window/XSession.h"
#include "tests/support/TempDirectory.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using window_test::ChildProcess;
using window_test::readFile;
using window_test::waitFor;

// The consent panel's controls at 1280 x 720: centred, 560 units wide.
constexpr int kAge16Y = 328;
constexpr int kPersonalisedAdsY = 376;
constexpr int kAcceptY = 438;
constexpr int kPanelX = 640;
// The state panel's strip beside the game.
constexpr int kPanelWidth = 460;

/// The game time in a title "sceneplay - SCENE - T s - F fps - WxH"; -1 without one.
double gameTimeIn(const std::string& title) {
    const auto end = title.find(" s - ");
    const auto begin = title.rfind(" - ", end);
    if (end == std::string::npos || begin == std::string::npos) return -1.0;
    return std::atof(title.substr(begin + 3, end - begin - 3).c_str());
}

class WindowPlay : public ::testing::Test {
protected:
    void SetUp() override {
        if (window_test::XServer::program().empty()) GTEST_SKIP() << "no Xvfb: the window is not tried";
        std::string pattern = (fs::temp_directory_path() / "window-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        std::string error;
        ASSERT_TRUE(server_.start(error, displaySize())) << error;
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    virtual std::string displaySize() const { return "1920x1080x24"; }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    /// The X server of the test; the window's GL is Mesa's, drawn on the CPU.
    std::map<std::string, std::string> env() const {
        return {{"DISPLAY", server_.display()}, {"SDL_VIDEODRIVER", "x11"}};
    }
    /// Starts a window run of the first start and waits until its panel has been up for a
    /// moment; the window, 0 on failure.
    unsigned long startGame(ChildProcess& game, window_test::XSession& x, std::vector<std::string> extra = {}) {
        std::string error;
        // A bound on the run, should the close never arrive; the test closes it long before.
        std::vector<std::string> args = {"--window",  "--prefs", path("prefs.db"), "--offline-geo", "DE",
                                         "--seconds", "60"};
        args.insert(args.end(), extra.begin(), extra.end());
        EXPECT_TRUE(game.start(SCENEPLAY_PATH, args, env(), path("out.txt"), path("err.txt"), error)) << error;
        EXPECT_TRUE(x.open(server_.display())) << "no X test extension on " << server_.display();
        if (!game.running()) return 0;
        // The log goes out line by line in a window run: the panel shows once the country is
        // known.
        if (!waitFor([&] { return log().find("Located! - DE") != std::string::npos; }, 20s)) {
            ADD_FAILURE() << "no country located: " << readFile(path("err.txt"));
            return 0;
        }
        unsigned long window = 0;
        if (!waitFor([&] { return (window = x.findWindow("sceneplay")) != 0; }, 10s)) {
            ADD_FAILURE() << "no window";
            return 0;
        }
        // The title's status line says the scene and the game time: the panel's controls have
        // started well before half a second.
        if (!waitFor([&] { return gameTimeIn(x.title(window)) >= 0.5; }, 10s)) {
            ADD_FAILURE() << "the title says no game time: " << x.title(window);
            return 0;
        }
        return window;
    }
    std::string log() const { return readFile(path("out.txt")); }
    std::string pref(const std::string& key) {
        const auto r = app_test::runProcess(SCENEPLAY_PATH, {"prefs", "get", key, "--prefs", path("prefs.db")});
        return r.status == 0 ? r.out : "(missing) " + r.err;
    }

    fs::path dir_;
    window_test::XServer server_;
};

host::RgbaImage picture(const std::string& file) {
    const std::string bytes = readFile(file);
    std::string error;
    auto image = host::PngCodec::decode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, error);
    EXPECT_TRUE(image.has_value()) << file << ": " << error;
    return image.value_or(host::RgbaImage{});
}

/// The fraction of the rectangle's pixels of the check box's accent colour (blue).
float accentIn(const host::RgbaImage& p, int x0, int y0, int w, int h) {
    int hits = 0;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            const std::uint8_t* c = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
            hits += c[2] > 180 && c[0] < 120 ? 1 : 0;
        }
    }
    return static_cast<float>(hits) / static_cast<float>(w * h);
}

// Without a display SDL would fall back to a driver that shows nothing, and the run would go on
// in a window no one can see or close.
TEST(WindowWithoutDisplay, IsRefusedWithStatus1) {
    const TempDirectory dir("window-test");
    const auto r = app_test::runProcess(SCENEPLAY_PATH,
                                        {"--window", "--seconds", "1", "--prefs", (dir.path() / "prefs.db").string()},
                                        {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("cannot open a window: no display"), std::string::npos) << r.err;
}

TEST_F(WindowPlay, AScriptedRunShowsItsFramesAndThePicturesAreThoseOfTheHeadlessRun) {
    std::ofstream(path("script.txt")) << "at " << 1.5 << " tap " << kPanelX << " " << kAge16Y << "\n"
                                      << "at 2.5 tap " << kPanelX << " " << kAcceptY << "\n";
    const auto run = [&](const std::string& tag, bool window, const char* renderer = nullptr) {
        fs::remove(path("prefs.db"));
        std::vector<std::string> args = {"--prefs",
                                         path("prefs.db"),
                                         "--offline-geo",
                                         "DE",
                                         "--input",
                                         path("script.txt"),
                                         "--seconds",
                                         "3",
                                         "--snapshot-at",
                                         "1",
                                         path(tag + "-consent.png"),
                                         "--snapshot-at",
                                         "2",
                                         path(tag + "-ticked.png"),
                                         "--snapshot-at",
                                         "2.9",
                                         path(tag + "-menu.png")};
        if (window) args.insert(args.begin(), "--window");
        if (renderer != nullptr) args.insert(args.begin(), {"--renderer", renderer});
        return app_test::runProcess(SCENEPLAY_PATH, args, env());
    };
    const auto shown = run("window", true);
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.err.find("ran Menu (last scene), 180 frames"), std::string::npos) << shown.err;
    EXPECT_EQ(pref("16AGEENABLED"), "1\n");

    // The check box of "16 or older": 26 units at the toggle's left, which starts 280 units
    // left of the centre.
    const auto consent = picture(path("window-consent.png"));
    const auto ticked = picture(path("window-ticked.png"));
    ASSERT_EQ(consent.width, 1280);
    ASSERT_EQ(consent.height, 720);
    EXPECT_LT(accentIn(consent, 364, 317, 22, 22), 0.05f);
    EXPECT_GT(accentIn(ticked, 364, 317, 22, 22), 0.5f);
    EXPECT_NE(readFile(path("window-menu.png")), readFile(path("window-ticked.png")));

    // Real-time pacing and a window change no frame: the same run headless with the same
    // renderer (the window's default, gl) draws the same bytes.
    const auto headless = run("headless", false, "gl");
    ASSERT_EQ(headless.status, 0) << headless.err;
    for (const char* name : {"consent", "ticked", "menu"}) {
        EXPECT_EQ(readFile(path(std::string("window-") + name + ".png")),
                  readFile(path(std::string("headless-") + name + ".png")))
            << name;
    }
}

/// Mean difference per channel of two RGBA pictures of one size, the second read upside down
/// when `flipped`.
double meanDifference(const std::vector<std::uint8_t>& a, const host::RgbaImage& b, bool flipped) {
    double sum = 0.0;
    for (int y = 0; y < b.height; ++y) {
        const int row = flipped ? b.height - 1 - y : y;
        for (int x = 0; x < b.width; ++x) {
            for (int k = 0; k < 3; ++k) {
                const std::size_t i = (static_cast<std::size_t>(y) * b.width + x) * 4 + k;
                const std::size_t j = (static_cast<std::size_t>(row) * b.width + x) * 4 + k;
                sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b.rgba[j]));
            }
        }
    }
    return sum / (static_cast<double>(b.width) * b.height * 3.0);
}

struct Shown {
    const char* name;
    std::vector<std::string> options;
};

void PrintTo(const Shown& s, std::ostream* os) { *os << s.name; }

class WindowShows : public WindowPlay, public ::testing::WithParamInterface<Shown> {};

// What reaches the screen is the frame's picture, the right way up, whichever renderer drew it
// (gl copies it on the GPU, resolved from its samples when it has them; cairo's is uploaded).
TEST_P(WindowShows, ThePictureOfTheFrameTheRightWayUp) {
    ChildProcess game;
    window_test::XSession x;
    std::vector<std::string> options = GetParam().options;
    options.insert(options.end(), {"--snapshot-at", "1.5", path("shown.png")});
    const unsigned long window = startGame(game, x, options);
    ASSERT_NE(window, 0u);
    // The consent panel stands still once it is up.
    ASSERT_TRUE(waitFor([&] { return gameTimeIn(x.title(window)) >= 2.0; }, 60s)) << x.title(window);
    const auto shot = picture(path("shown.png"));
    ASSERT_EQ(shot.width, 1280);
    const auto seen = x.capture(window, shot.width, shot.height);
    ASSERT_EQ(seen.size(), shot.rgba.size());
    const double straight = meanDifference(seen, shot, false);
    EXPECT_LT(straight, 2.0);
    EXPECT_GT(meanDifference(seen, shot, true), straight + 10.0);
    x.close(window);
    EXPECT_EQ(game.wait(20s), 0) << readFile(path("err.txt"));
}

INSTANTIATE_TEST_SUITE_P(Renderers, WindowShows,
                         ::testing::Values(Shown{"gl", {"--renderer", "gl"}},
                                           Shown{"gl4Samples", {"--renderer", "gl", "--gl-samples", "4"}},
                                           Shown{"cairo", {"--renderer", "cairo"}}),
                         [](const ::testing::TestParamInfo<Shown>& param) { return std::string(param.param.name); });

TEST_F(WindowPlay, RealClicksAndKeysFlipTheTogglesAndClosingTheWindowSavesTheStore) {
    ChildProcess game;
    window_test::XSession x;
    const unsigned long window = startGame(game, x);
    ASSERT_NE(window, 0u);
    EXPECT_NE(x.title(window).find("Startup"), std::string::npos) << x.title(window);
    const auto at = x.geometry(window);
    ASSERT_EQ(at.width, 1280);
    ASSERT_EQ(at.height, 720);

    x.click(at.x + kPanelX, at.y + kAge16Y);
    // F1 opens the state panel inside the window, which keeps its size: the game keeps its
    // screen, and its picture is fitted into the rest, 820 of 1280 pixels wide, centred
    // vertically.
    x.key("F1");
    const double fit = (1280.0 - kPanelWidth) / 1280.0;
    const int top = (720 - static_cast<int>(std::lround(720 * fit))) / 2;
    x.click(at.x + static_cast<int>(kPanelX * fit), at.y + top + static_cast<int>(kPersonalisedAdsY * fit));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(x.geometry(window).width, 1280);
    EXPECT_EQ(x.geometry(window).height, 720);
    EXPECT_NE(x.title(window).find(" - 1280x720"), std::string::npos) << x.title(window);

    // A smaller window is a smaller screen: the canvas scales by the geometric mean of the two
    // ratios, about 0.807 here, and "13 or older" (80 units above the centre) moves with it.
    x.resize(window, 1000 + kPanelWidth, 600);
    ASSERT_TRUE(waitFor([&] { return x.title(window).find(" - 1000x600") != std::string::npos; }, 10s))
        << x.title(window);
    const double scale = std::sqrt(1000.0 / 1280.0 * 600.0 / 720.0);
    x.click(at.x + 500, at.y + static_cast<int>(300 - 80 * scale));
    x.close(window);
    EXPECT_EQ(game.wait(20s), 0) << readFile(path("err.txt"));
    EXPECT_NE(readFile(path("err.txt")).find("saved"), std::string::npos) << readFile(path("err.txt"));

    EXPECT_EQ(pref("16AGEENABLED"), "1\n");
    EXPECT_EQ(pref("NPA"), "1\n");
    EXPECT_EQ(pref("13AGEENABLED"), "1\n");
}

/// A desktop less tall than a phone held upright.
class WindowOnASmallDisplay : public WindowPlay {
protected:
    std::string displaySize() const override { return "1600x900x24"; }
};

TEST_F(WindowOnASmallDisplay, APortraitScreenIsScaledToFitTheDisplayAndTheStatePanelStaysInside) {
    ChildProcess game;
    window_test::XSession x;
    const unsigned long window = startGame(game, x, {"--screen", "720x1280"});
    ASSERT_NE(window, 0u);
    const auto at = x.geometry(window);
    // Whole on the display, the game's proportions kept; the game's screen stays 720 x 1280.
    EXPECT_GE(at.x, 0);
    EXPECT_GE(at.y, 0);
    EXPECT_LE(at.y + at.height, 900);
    EXPECT_LE(at.x + at.width, 1600);
    EXPECT_NEAR(static_cast<double>(at.width) / at.height, 720.0 / 1280.0, 0.01);
    EXPECT_NE(x.title(window).find(" - 720x1280"), std::string::npos) << x.title(window);

    // "16 or older" sits 32 units above the centre (the canvas scale is 1 at 720 x 1280): a
    // click on its scaled place ticks it.
    const double scale = at.height / 1280.0;
    x.click(at.x + static_cast<int>(360 * scale), at.y + static_cast<int>((640 - 32) * scale));
    x.key("F1");
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(x.geometry(window).width, at.width) << "F1 keeps the window's size";
    EXPECT_EQ(x.geometry(window).height, at.height);
    EXPECT_NE(x.title(window).find(" - 720x1280"), std::string::npos) << x.title(window);
    x.close(window);
    EXPECT_EQ(game.wait(20s), 0) << readFile(path("err.txt"));
    EXPECT_EQ(pref("16AGEENABLED"), "1\n");
}

TEST_F(WindowPlay, RealKeysTypeOnTheOnScreenKeyboardThatATapOnTheFlagOpened) {
    ChildProcess game;
    window_test::XSession x;
    const unsigned long window = startGame(game, x);
    ASSERT_NE(window, 0u);
    const auto at = x.geometry(window);
    // The flag is a button of the immediate-mode GUI, 10 pixels in from the corner.
    const double before = gameTimeIn(x.title(window));
    x.click(at.x + 30, at.y + 30);
    // The keyboard opens in the frame that takes the tap: two titles later it is surely open.
    ASSERT_TRUE(waitFor([&] { return gameTimeIn(x.title(window)) > before + 0.6; }, 10s)) << x.title(window);
    x.key("n");
    x.key("x");
    x.key("BackSpace");
    // The drawn O key of the keyboard (see KeyboardLayout) on the 1280x720 game, clicked.
    const host::KeyboardLayout keys(1280, 720);
    for (const host::KeyboardKey& key : keys.keys()) {
        if (key.label == "O")
            x.click(at.x + static_cast<int>(key.rect.x + key.rect.width / 2),
                    at.y + static_cast<int>(key.rect.y + key.rect.height / 2));
    }
    x.key("Return");
    ASSERT_TRUE(waitFor([&] { return log().find("Located! - NO, Norway") != std::string::npos; }, 10s)) << log();
    x.close(window);
    EXPECT_EQ(game.wait(20s), 0) << readFile(path("err.txt"));
    EXPECT_EQ(pref("CountryCode"), "\"NO\"\n");
}

}  // namespace
