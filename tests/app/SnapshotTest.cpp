// Pictures from the command line: --snapshot-at and the script's snapshot action.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/resources/PngCodec.h"
#include "tests/app/RunProcess.h"
#include "tests/support/TempDirectory.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Each test runs the sceneplay program as a separate process and judges it by exit status, output
// and the files it leaves in the test's own temporary folder.
class Snapshot : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string read(const std::string& name) const {
        // Binary mode keeps the bytes exact for comparison. A file that cannot be opened reads as
        // an empty string, so two missing pictures would compare equal; the size check in the
        // first test rules that out.
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    /// A stored country, so the consent panel shows without a request.
    app_test::ProcessResult play(std::vector<std::string> args) {
        // Starting from a new store keeps what an earlier run saved out of the next one, which the
        // byte comparisons between runs depend on.
        fs::remove(path("prefs.db"));
        const auto set =
            app_test::runProcess(SCENEPLAY_PATH, {"prefs", "--prefs", path("prefs.db"), "set", "CountryCode", "DE"});
        EXPECT_EQ(set.status, 0) << set.err;
        // The store option goes in front because callers may end their list with the scene name.
        // args is a copy, so a caller can pass the same list again.
        args.insert(args.begin(), {"--prefs", path("prefs.db")});
        return app_test::runProcess(SCENEPLAY_PATH, args);
    }

    // Must stay declared before dir_, which is initialised from it; members are initialised in
    // order of declaration.
    TempDirectory temp_{"snapshot-test"};
    const fs::path dir_ = temp_.path();
};

TEST_F(Snapshot, PicturesAtTimesAndFromTheScriptAreTheSameBytesInEveryRun) {
    // The tap and the picture share the time 0.5, so the timed picture from the command line has
    // to show the same state as the scripted one.
    std::ofstream(path("script.txt")) << "at 0.5 tap 640 328\nat 0.5 snapshot " << path("scripted.png") << "\n";
    const std::vector<std::string> args = {"--seconds",     "1", "--snapshot-at",   "0.5",     path("timed.png"),
                                           "--snapshot-at", "0", path("first.png"), "--input", path("script.txt"),
                                           "Startup"};
    const auto first = play(args);
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string timed = read("timed.png");
    ASSERT_GT(timed.size(), 1000u);
    // The eight bytes that open a PNG file. The explicit length makes the comparison cover exactly
    // these eight.
    EXPECT_EQ(timed.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // Both asked for the same frame.
    EXPECT_EQ(read("scripted.png"), timed);
    // The scene must look different at 0 and at 0.5, otherwise the equal pictures above would say
    // nothing about the time asked for.
    EXPECT_NE(read("first.png"), timed);

    const auto second = play(args);
    ASSERT_EQ(second.status, 0) << second.err;
    // The second run wrote to the same path, so the first run's bytes are compared from memory.
    EXPECT_EQ(read("timed.png"), timed);
}

TEST_F(Snapshot, DeveloperLabelsAreDrawnOnlyForARunThatAsksForThem) {
    // Picture and state are taken at the same time, 0.2, so they describe one moment. Each call
    // overwrites both files, hence the contents are returned and not the paths. The lambda returns
    // a value, so it must use EXPECT: a failing ASSERT returns without one.
    const auto picture = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = {"--seconds",   "0.5",        "--snapshot-at", "0.2",
                                         path("a.png"), "--state-at", "0.2",           path("a.json")};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back("Startup");
        const auto r = play(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return std::make_pair(read("a.png"), read("a.json"));
    };
    const auto [plain, plainState] = picture({});
    const auto [shown, shownState] = picture({"--developer-labels", "on"});
    const auto [off, offState] = picture({"--developer-labels", "off"});
    EXPECT_NE(shown, plain);
    EXPECT_EQ(off, plain);
    // The snapshot keeps the labels either way.
    EXPECT_THAT(plainState, HasSubstr("\"NPA 0\""));
    EXPECT_EQ(plainState, shownState);
}

/// Mean difference per colour channel of two PNG pictures of one size, the second read upside
/// down when `flipped`; -1 when they cannot be compared.
double meanDifference(const std::string& a, const std::string& b, bool flipped) {
    const auto decode = [](const std::string& bytes) {
        std::string error;
        return host::PngCodec::decode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, error);
    };
    const auto p = decode(a);
    const auto q = decode(b);
    // Besides rejecting unreadable pictures, this keeps the indexes below within both buffers,
    // since they are computed from p's size alone.
    if (!p || !q || p->width != q->width || p->height != q->height) return -1.0;
    double sum = 0.0;
    for (int y = 0; y < p->height; ++y) {
        // With a height of 4, row 0 is compared with row 3 and row 1 with row 2.
        const int row = flipped ? p->height - 1 - y : y;
        for (int x = 0; x < p->width; ++x)
            for (int k = 0; k < 3; ++k) {
                // Pixels lie row by row with four bytes each, and k stops before the fourth,
                // alpha. With a width of 10, y 2, x 3 and k 1 the index is (20 + 3) * 4 + 1 = 93.
                // The cast comes first so that the product is not computed in int.
                const std::size_t i = (static_cast<std::size_t>(y) * p->width + x) * 4 + k;
                const std::size_t j = (static_cast<std::size_t>(row) * p->width + x) * 4 + k;
                sum += std::abs(static_cast<int>(p->rgba[i]) - static_cast<int>(q->rgba[j]));
            }
    }
    // The factor 3.0 makes the whole product a double, so large pictures do not overflow int. A
    // sum of 12 over a 2 by 1 picture gives 12 / 6 = 2.
    return sum / (3.0 * p->width * p->height);
}

// Multisampling comes from settings/render.json, or for one run from --setting render.glSamples
// or --gl-samples, which wins; it smooths edges and changes nothing else.
TEST_F(Snapshot, GlSamplesComeFromTheSettingsOrTheCommandLine) {
    const auto picture = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = {"--renderer", "gl", "--seconds", "0.5", "--snapshot-at", "0.2", path("a.png")};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back("Startup");
        const auto r = play(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return read("a.png");
    };
    const std::string plain = picture({});
    const std::string smooth = picture({"--setting", "render.glSamples=4"});
    EXPECT_NE(smooth, plain);
    const double straight = meanDifference(smooth, plain, false);
    // The same picture but for its edges (0.14), not one turned over (23).
    EXPECT_GE(straight, 0.0);
    // The -1 for pictures that cannot be compared would also pass this limit, which is why the
    // lower bound is checked as well.
    EXPECT_LT(straight, 1.0);
    EXPECT_GT(meanDifference(smooth, plain, true), straight + 10.0);
    EXPECT_EQ(picture({"--gl-samples", "4"}), smooth);
    // An explicit 0 must count as a given value and beat the setting, not be taken for a missing
    // option.
    EXPECT_EQ(picture({"--setting", "render.glSamples=4", "--gl-samples", "0"}), plain);
}

struct BadCase {
    const char* what;
    // "DIR" and "FILE" stand for paths in the fixture's folder, which does not exist yet when the
    // cases are built; the test body fills them in.
    std::vector<std::string> args;
    // In the cases below, 2 goes with arguments refused as given and 1 with a run that ended
    // before the picture was due.
    int status;
    const char* message;
};

class SnapshotRefused : public Snapshot, public ::testing::WithParamInterface<BadCase> {};

TEST_P(SnapshotRefused, WithAClearMessageAndNoPicture) {
    const BadCase& c = GetParam();
    std::vector<std::string> args = {"--seconds", "1"};
    for (const std::string& a : c.args) args.push_back(a == "DIR" ? dir_.string() : a == "FILE" ? path("a.png") : a);
    const auto r = play(args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_THAT(r.err, HasSubstr(c.message));
    // Checked for every case, also for those that never name this file.
    EXPECT_FALSE(fs::exists(path("a.png")));
}

// AfterTheRun depends on the "--seconds 1" that the test body puts first: a picture at 5 s is then
// never reached. The case names become part of the test names, so they must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SnapshotRefused,
    ::testing::Values(BadCase{"NotATime", {"--snapshot-at", "soon", "FILE"}, 2, "expected a number of seconds"},
                      BadCase{"NegativeTime", {"--snapshot-at", "-1", "FILE"}, 2, "expected a number of seconds"},
                      BadCase{"MissingFolder", {"--snapshot-at", "0.5", "/nonexistent-folder/a.png"}, 2, "no folder"},
                      BadCase{"AFolder", {"--snapshot-at", "0.5", "DIR"}, 2, "is a folder"},
                      BadCase{"AfterTheRun", {"--snapshot-at", "5", "FILE"}, 1, "the run ended before 5 s"},
                      BadCase{"TooLargeToDraw",
                              {"--screen", "20000x20000", "--snapshot-at", "0", "FILE"},
                              2,
                              "pictures are at most 8192 pixels a side"}),
    [](const auto& p) { return std::string(p.param.what); });

TEST_F(Snapshot, AScriptPictureOrStateFileInAMissingFolderIsRefusedBeforeTheRun) {
    for (const char* action : {"snapshot /nonexistent-folder/a.png", "state /nonexistent-folder/s.json"}) {
        std::ofstream(path("script.txt")) << "# files\nat 0.5 " << action << "\n";
        const auto r = play({"--seconds", "1", "--input", path("script.txt")});
        EXPECT_EQ(r.status, 1) << action;
        EXPECT_THAT(r.err, HasSubstr("line 2: ")) << action;
        EXPECT_THAT(r.err, HasSubstr("no folder")) << action;
        EXPECT_EQ(r.out, "") << action;
    }
}

}  // namespace
