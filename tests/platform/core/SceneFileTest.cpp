// Scene files from a folder: bounds, numbers out of range and links out of the folder.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/SceneBuilder.h"
#include "platform/core/SceneFile.h"
#include "tests/support/TestWorld.h"

namespace {

namespace fs = std::filesystem;

// A component with one described float, so that a scene file can set it and an error can name it
// as "Marker.speed".
class Marker : public host::Component {
public:
    float speed = 0.0f;
    static void describe(host::TypeBuilder<Marker>& t) { t.field("speed", &Marker::speed); }
};

// Gives each test a temporary folder of its own and a world already running the scene "Good". Its
// object "keep" is the evidence that a refused load left the running scene alone.
class SceneFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "scene-file-test-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the
        // pattern holds the real path afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        fs::create_directory(dir_ / "scenes");
        t.world.types().add<Marker>("Marker");
        // The scene folder is a subfolder of dir_, which leaves room for files that are outside it
        // but still removed by TearDown.
        t.world.scenes().setDirectory(dir_ / "scenes");
        write("scenes/Good.json", R"({"objects": [{"id": "keep"}]})");
        ASSERT_TRUE(t.world.loadScene("Good")) << t.world.lastSceneError();
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path write(const std::string& name, const std::string& text) const {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before a load can read it.
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return dir_ / name;
    }
    /// A load requested mid-run is refused with the message; the running scene stays.
    void expectRefusedMidRun(const std::string& scene, const std::string& message) {
        // Without this, a line left by an earlier case could satisfy the log check below.
        t.log->clear();
        t.world.requestSceneLoad(scene);
        // The request is acted on in a frame, so one has to pass before the outcome is checked.
        t.frames(1);
        EXPECT_EQ(t.world.activeSceneName(), "Good");
        EXPECT_NE(t.world.findByPath("keep"), nullptr);
        // Matching a part of the message lets cases leave out the folder's path, which differs
        // from run to run.
        EXPECT_NE(t.world.lastSceneError().find(message), std::string::npos) << t.world.lastSceneError();
        EXPECT_TRUE(t.log->contains(t.world.lastSceneError()));
    }

    fs::path dir_;
    testing_support::TestWorld t;
};

// 1e309 and 2e308 exceed the largest double, about 1.8e308, and are out of range as numbers. 1e39
// fits a double but not a float, whose largest value is about 3.4e38, so it gets the other
// message, about a finite number.
TEST_F(SceneFileTest, NumbersBeyondEveryFloatAreRefusedWithTheirObjectAndField) {
    const struct {
        const char* text;
        // An object whose position comes before its id is named by its index, "#1" for the second.
        // The 1e999 after the closed document must count as broken JSON, not as a field out of
        // range.
        const char* message;
    } cases[] = {
        {R"({"objects": [{"id": "cube", "position": [1e309, 0, 0]}]})",
         "object 'cube' field 'position': number out of range"},
        {R"({"objects": [{"id": "a"}, {"position": [0, 0, -1e400], "id": "b"}]})", "object '#1' field 'position'"},
        {R"({"objects": [{"id": "m", "components": [{"class": "Marker", "fields": {"speed": 2e308}}]}]})",
         "object 'm' field 'Marker.speed': number out of range"},
        {R"({"objects": [{"id": "m", "components": [{"class": "Marker", "fields": {"speed": 1e39}}]}]})",
         "object 'm' field 'Marker.speed': expected a finite number"},
        {R"({"objects": [{"id": "a"}]}, 1e999)", "Bad.json: not valid JSON"},
        {R"({"objects": [{"id": "a"})", "Bad.json: not valid JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Every case rewrites the same file, so each request must read it afresh to give its own
        // message.
        const fs::path file = write("scenes/Bad.json", c.text);
        expectRefusedMidRun("Bad", c.message);
        EXPECT_NE(t.world.lastSceneError().find(file.string()), std::string::npos) << t.world.lastSceneError();
    }
}

TEST_F(SceneFileTest, FilesAndObjectCountsBeyondTheLimitsAreRefused) {
    const fs::path big = write("scenes/Big.json", R"({"objects": []})");
    // Resizing puts the file one byte over the limit without building 16 MiB of text.
    fs::resize_file(big, host::SceneFile::kMaxBytes + 1);
    expectRefusedMidRun("Big", "Big.json: is larger than the limit of 16 MiB");

    nlohmann::json objects = nlohmann::json::array();
    // The <= makes one object more than the limit: ids 0 to 100000 are 100001 objects.
    for (std::size_t i = 0; i <= host::SceneBuilder::kMaxObjects; ++i) objects.push_back({{"id", std::to_string(i)}});
    EXPECT_FALSE(t.world.loadScene("Many", {{"objects", objects}}, "many.json"));
    EXPECT_NE(t.world.lastSceneError().find("many.json: 100001 objects, more than the limit of 100000"),
              std::string::npos)
        << t.world.lastSceneError();
    EXPECT_EQ(t.world.activeSceneName(), "Good");
}

TEST_F(SceneFileTest, NestingBeyondTheLimitIsRefusedWhileReading) {
    // Returns a document whose "name" holds the given number of arrays inside each other; the
    // enclosing object adds one level.
    auto nested = [](std::size_t levels) {
        return R"({"objects": [], "name": )" + std::string(levels, '[') + std::string(levels, ']') + "}";
    };
    std::string error;
    // The file's own object is one level: the limit leaves the rest to the value.
    EXPECT_TRUE(host::SceneFile::parse(nested(host::SceneFile::kMaxNesting - 1), "ok.json", error)) << error;
    // With a limit of 256, 255 arrays plus the object just pass and 256 arrays make 257 levels.
    // Four million levels must end in the same message, not in exhausted stack.
    for (const std::size_t levels : {std::size_t{host::SceneFile::kMaxNesting}, std::size_t{4'000'000}}) {
        SCOPED_TRACE(levels);
        error.clear();
        EXPECT_FALSE(host::SceneFile::parse(nested(levels), "deep.json", error));
        EXPECT_EQ(error, "Scene file deep.json: nested deeper than 256 levels");
    }
    write("scenes/Deep.json", nested(100000));
    expectRefusedMidRun("Deep", "Deep.json: nested deeper than 256 levels");
}

TEST_F(SceneFileTest, SymlinkLeadingOutOfTheFolderIsRefusedOneWithinIsFollowed) {
    fs::create_directory(dir_ / "elsewhere");
    write("elsewhere/Out.json", R"({"objects": [{"id": "out"}]})");
    fs::create_symlink(dir_ / "elsewhere" / "Out.json", dir_ / "scenes" / "Out.json");
    // A relative target is resolved from the link's own folder, so this one stays inside it.
    fs::create_symlink("Good.json", dir_ / "scenes" / "Alias.json");

    // The lookup must agree with the load: a scene that would be refused is not listed as present.
    EXPECT_FALSE(t.world.scenes().has("Out"));
    expectRefusedMidRun("Out", "Out.json: leads outside the scene folder");
    EXPECT_EQ(t.world.findByPath("out"), nullptr);

    EXPECT_TRUE(t.world.scenes().has("Alias"));
    EXPECT_TRUE(t.world.loadScene("Alias")) << t.world.lastSceneError();
}

}  // namespace
