// Inspecting large and hostile scenes: the state document, the tree and the path hints grow with
// the number of objects, however deep they nest, and nothing a name holds reaches the reader raw.
// The work is counted (allocations, bytes written), not timed, so the checks do not depend on the
// machine; bench/StateSnapshotBench.cpp times the same against a flat scene.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "app/SceneListing.h"
#include "app/StateDocument.h"
#include "platform/core/NearestNames.h"
#include "platform/core/World.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/TempDirectory.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

/// `count` objects, each the child of the one before (a chain) or all at the top (flat).
nlohmann::json scene(std::size_t count, bool chain) {
    // Starting from an explicit empty array keeps "objects" an array even for a count of 0; a
    // default json value would be written as null.
    nlohmann::json objects = nlohmann::json::array();
    for (std::size_t i = 0; i < count; ++i) {
        // Ids and names share the number: object 2 is id "o2" and name "N2", so in a chain its
        // path is N0/N1/N2, which the tests below spell out.
        nlohmann::json o = {{"id", "o" + std::to_string(i)}, {"name", "N" + std::to_string(i)}};
        // The first object stays at the top, and the guard also keeps i - 1 from wrapping round at
        // 0. The parent is always the object pushed just before.
        if (chain && i > 0) o["parent"] = "o" + std::to_string(i - 1);
        objects.push_back(std::move(o));
    }
    return {{"objects", std::move(objects)}};
}

struct Work {
    std::size_t allocations = 0;
    std::size_t bytes = 0;
};

class LargeScene : public ::testing::Test {
protected:
    /// What the state document, the tree and a missed path's hint cost for a scene of `count`.
    struct Costs {
        Work document, tree, hint;
    };
    // Writes the scene to a file and loads it as well, because printSceneTree takes a scene by
    // name from the scene folder while the other two work on the loaded world. A fresh world for
    // each call keeps one measurement out of the next.
    Costs measure(std::size_t count, bool chain) {
        // Shape and count are both in the name (Chain1000, Flat4000), so calls within one test do
        // not overwrite each other's file.
        const std::string name = std::string(chain ? "Chain" : "Flat") + std::to_string(count);
        const nlohmann::json description = scene(count, chain);
        // The temporary stream is destroyed at the end of this statement, so the file is flushed
        // and closed before anything reads it.
        std::ofstream(dir_.path() / (name + ".json")) << description.dump();
        host::World world;
        world.scenes().setDirectory(dir_.path());
        // An EXPECT, since an ASSERT returns without a value and cannot be used in a function that
        // returns Costs.
        EXPECT_TRUE(world.loadScene(name, description, name + ".json")) << world.lastSceneError();
        Costs c;
        std::string text;
        // Building the document and turning it into text are counted together, so a cost hidden in
        // either one shows.
        c.document.allocations = testing_support::allocationsDuring([&] { text = stateDocument(world).dump(); });
        c.document.bytes = text.size();
        std::ostringstream tree;
        std::string error;
        c.tree.allocations =
            testing_support::allocationsDuring([&] { EXPECT_TRUE(printSceneTree(world, name, tree, error)) << error; });
        c.tree.bytes = tree.str().size();
        std::string hint;
        // This path must miss. In a chain N0/N1 exists and only Nx does not; in a flat scene N1 is
        // not below N0 at all.
        c.hint.allocations =
            testing_support::allocationsDuring([&] { hint = host::objectPathHint(world, "N0/N1/Nx"); });
        return c;
    }

    /// 4 times the objects cost at most 8 times as much: linear with room, where a cost that
    /// grows with the square of the depth would be 16 times.
    static void expectLinear(const Work& small, const Work& large, const char* what) {
        EXPECT_LE(large.allocations, 8 * small.allocations) << what << ": allocations";
        EXPECT_LE(large.bytes, 8 * small.bytes) << what << ": bytes";
    }

    TempDirectory dir_{"large-scene-test"};
};

TEST_F(LargeScene, DeepChainsAndFlatScenesCostInProportionToTheirObjects) {
    // The chain brings out costs that grow with depth, such as writing a whole path for each
    // object; the flat scene brings out costs that grow with the number of siblings.
    for (const bool chain : {true, false}) {
        SCOPED_TRACE(chain ? "chain" : "flat");
        const Costs small = measure(1000, chain);
        const Costs large = measure(4000, chain);
        expectLinear(small.document, large.document, "state document");
        expectLinear(small.tree, large.tree, "tree");
        expectLinear(small.hint, large.hint, "hint");
    }
}

// Written in full, the paths of a chain grow with the square of its length: N99's path takes 389
// bytes and N2999's would take 16,889. Objects whose path would pass the limit are therefore
// expected without one, and are known by their id.
TEST_F(LargeScene, DeepPathsAreCutNotRepeated) {
    host::World world;
    ASSERT_TRUE(world.loadScene("Chain", scene(3000, true), "chain.json"));
    const nlohmann::json doc = stateDocument(world);
    std::size_t named = 0;
    for (const auto& o : doc["objects"]) {
        if (o["path"].is_string()) {
            ++named;
            EXPECT_LE(o["path"].get<std::string>().size(), kMaxPathBytes);
        }
        EXPECT_TRUE(o["id"].is_string()) << "an object without a path keeps its id";
    }
    // Bounded on both sides: the limit must leave room for ordinary depths, yet must take effect
    // somewhere in this chain.
    EXPECT_GT(named, 100u);
    EXPECT_LT(named, 3000u);
    EXPECT_EQ(doc["objects"][2]["path"], "N0/N1/N2");
    EXPECT_EQ(doc["objects"][2]["parentPath"], "N0/N1");

    std::ostringstream tree;
    std::string error;
    // The world above was loaded from memory, so the file and the scene folder have to be in place
    // before the tree is printed by name.
    std::ofstream(dir_.path() / "Chain.json") << scene(3000, true).dump();
    world.scenes().setDirectory(dir_.path());
    ASSERT_TRUE(printSceneTree(world, "Chain", tree, error)) << error;
    const std::string text = tree.str();
    // N2 is at level 2 and indented by four spaces, two a level. The newline in front ties the
    // match to the start of a line, so a deeper indent would not pass.
    EXPECT_THAT(text, HasSubstr("\n    N0/N1/N2\n"));
    // Far down, the line gives only the last name and the level, counted from 0 at the top, in
    // place of the whole path and its indent.
    EXPECT_THAT(text, HasSubstr(".../N2999 (level 2999)\n"));
}

TEST_F(LargeScene, AStopAskedForWhileTheDocumentIsMadeEndsIt) {
    host::World world;
    ASSERT_TRUE(world.loadScene("Flat", scene(5000, false), "flat.json"));
    int asked = 0;
    // The first question gets false (1 > 1) and the second true (2 > 1), so the work starts and is
    // then stopped part way. The result is null, not half a document.
    EXPECT_TRUE(stateDocument(world, [&] { return ++asked > 1; }).is_null());
    EXPECT_EQ(asked, 2) << "asked now and then, not once per object";
    EXPECT_TRUE(stateDocument(world, [] { return false; }).is_object());
}

TEST_F(LargeScene, NamesThatWouldDriveOrReorderATerminalArePrintedEscaped) {
    // The names hold a line break, an escape sequence, the control character U+009B and the
    // right-to-left override U+202E. The last literal is split because the "e" of "exe" would
    // otherwise be read as another digit of the \xAE escape.
    const nlohmann::json description = {{"objects",
                                         {{{"id", "a"}, {"name", "two\nlines"}},
                                          {{"id", "b"}, {"name", "\x1b[2Jclear"}},
                                          {{"id", "c"}, {"name", "csi\xC2\x9b"}},
                                          {{"id", "d"},
                                           {"name",
                                            "txt.\xE2\x80\xAE"
                                            "exe"}}}}};
    std::ofstream(dir_.path() / "Hostile.json") << description.dump();
    host::World world;
    world.scenes().setDirectory(dir_.path());
    std::ostringstream out;
    std::string error;
    ASSERT_TRUE(printSceneTree(world, "Hostile", out, error)) << error;
    // One line of output for each object: the break inside the first name is printed as a
    // backslash and an n, so a name cannot pass for two entries.
    EXPECT_EQ(out.str(), "two\\nlines\n\\x1b[2Jclear\ncsi\\u009b\ntxt.\\u202eexe\n");
}

// JSON has no infinity or NaN, and nlohmann writes such a number as null, which would make the
// three cases look alike. The document is expected to carry them as the strings "inf", "-inf" and
// "nan".
TEST_F(LargeScene, NonFiniteNumbersAreWrittenSoThatAReaderCanTellThem) {
    host::World world;
    ASSERT_TRUE(world.loadScene("One", {{"objects", {{{"id", "a"}}}}}, "one.json"));
    world.globals().setFloat("Health", std::numeric_limits<float>::infinity());
    world.globals().setFloat("Low", -std::numeric_limits<float>::infinity());
    world.globals().setFloat("Odd", std::numeric_limits<float>::quiet_NaN());
    world.globals().setFloat("Plain", 40.0f);
    // The object was given no name, and its id serves as its path here.
    world.findByPath("a")->transform().setLocalPosition({std::numeric_limits<float>::infinity(), 0.5f, 0.0f});
    const nlohmann::json doc = stateDocument(world);
    // The json library compares numbers by value, so the float 40.0 equals the integer 40 written
    // here.
    EXPECT_EQ(doc["globals"]["floats"],
              (nlohmann::json{{"Health", "inf"}, {"Low", "-inf"}, {"Odd", "nan"}, {"Plain", 40}}));
    EXPECT_EQ(doc["objects"][0]["position"], (nlohmann::json{"inf", 0.5, 0}));
}

}  // namespace
