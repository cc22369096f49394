#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/support/TestWorld.h"

namespace {

using host::Component;
using host::GameObject;
using host::Ref;
using testing_support::TestWorld;

/// Counts its frames and notes when its memory goes.
class Mortal : public Component {
public:
    std::string label;
    std::vector<std::string>* gone = nullptr;
    int updates = 0;
    ~Mortal() override { gone->push_back(label); }
    void update() override { ++updates; }
};

/// A scene made in code, so that creation order and parents can be arranged: two objects come
/// before the root they are moved under, one of them kept; one marked to survive is moved under
/// a root that goes. Run with and without a trace sink (outside code that sees each destroy).
class SceneUnloadTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam()) {
            t.world.trace().setSink([this](const nlohmann::json& line) {
                if (line["event"] == "destroyed") traced.push_back(line["object"]);
            });
        }
        for (const char* name : {"keptEarly", "early", "keep", "keepChild", "r1", "r1a", "r1b", "movedIn", "late"}) {
            GameObject& o = t.world.createObject(name);
            auto& m = o.addComponent<Mortal>();
            m.label = name;
            m.gone = &gone;
            objects[name] = &o;
            components[name] = &m;
        }
        parent("keepChild", "keep");
        parent("r1a", "r1");
        parent("r1b", "r1");
        parent("keptEarly", "keep");
        parent("early", "late");
        t.world.dontDestroyOnLoad(*objects["keep"].get());
        t.world.dontDestroyOnLoad(*objects["movedIn"].get());
        parent("movedIn", "r1");
        t.frames(1);
        traced.clear();
    }
    void parent(const char* child, const char* of) { objects[child]->transform().setParent(&objects[of]->transform()); }
    void unload() { ASSERT_TRUE(t.world.loadScene("Empty", {{"objects", nlohmann::json::array()}}, "empty")); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const GameObject* o : t.world.objects()) out.push_back(o->name());
        return out;
    }

    // Before the world: what is still alive at the end notes its end in here.
    std::vector<std::string> gone;
    std::vector<std::string> traced;
    TestWorld t;
    std::map<std::string, Ref<GameObject>> objects;
    std::map<std::string, Ref<Mortal>> components;
};

TEST_P(SceneUnloadTest, KeepsTheSurvivorsWithTheirChildrenAndEmptiesEveryOtherReference) {
    unload();
    const std::vector<std::string> kept = {"keptEarly", "keep", "keepChild"};
    EXPECT_EQ(names(), kept);
    for (const auto& [name, ref] : objects) {
        const bool stays = std::find(kept.begin(), kept.end(), name) != kept.end();
        EXPECT_EQ(static_cast<bool>(ref), stays) << name;
        EXPECT_EQ(static_cast<bool>(components[name]), stays) << name;
    }
    EXPECT_EQ(t.world.findByPath("keep/keptEarly"), objects["keptEarly"].get());
    EXPECT_TRUE(gone.empty()) << "memory goes when the frame ends";
    t.frames(1);
    // Roots in creation order, each as one destroy takes it: the root, then its subtree.
    EXPECT_EQ(gone, (std::vector<std::string>{"r1", "movedIn", "r1b", "r1a", "late", "early"}));
    if (GetParam()) { EXPECT_EQ(traced, (std::vector<std::string>{"r1", "late"})); }
    for (const auto& name : kept) EXPECT_EQ(components[name]->updates, 2) << name;
}

TEST_P(SceneUnloadTest, SurvivorsCanBeDestroyedOneByOneAfterAnUnload) {
    unload();
    t.frames(1);
    gone.clear();
    // Each destroy finds its object in the owning list: without that its memory would stay.
    t.world.destroy(*objects["keepChild"].get());
    t.world.destroy(*objects["keep"].get());
    EXPECT_TRUE(t.world.objects().empty());
    t.frames(1);
    EXPECT_EQ(gone, (std::vector<std::string>{"keepChild", "keep", "keptEarly"}));
    const Ref<GameObject> fresh = &t.world.createObject("fresh");
    unload();
    EXPECT_FALSE(fresh);
    EXPECT_TRUE(t.world.objects().empty());
}

// Nothing refers to most objects, so their anchor is made by the first reference: one made
// only after the destroy, while the memory waits for the frame's end, must read empty too.
TEST(FirstReferenceTest, AReferenceFirstTakenAfterTheDestroyReadsEmpty) {
    for (const bool byUnload : {false, true}) {
        SCOPED_TRACE(byUnload);
        std::vector<std::string> gone;
        TestWorld t;
        GameObject& parent = t.world.createObject("parent");
        GameObject& child = t.world.createObject("child", &parent);
        auto& m = child.addComponent<Mortal>();
        m.gone = &gone;
        t.frames(1);
        if (byUnload) {
            ASSERT_TRUE(t.world.loadScene("Empty", {{"objects", nlohmann::json::array()}}, "empty"));
        } else {
            t.world.destroy(parent);
        }
        EXPECT_FALSE(Ref<GameObject>(&child));
        EXPECT_FALSE(Ref<Mortal>(&m));
        EXPECT_FALSE(Ref<Component>(&m));
        EXPECT_FALSE(m.isAlive());
        t.frames(1);
        EXPECT_EQ(gone.size(), 1u);
    }
}

std::string traceName(const ::testing::TestParamInfo<bool>& p) { return p.param ? "Traced" : "Untraced"; }
INSTANTIATE_TEST_SUITE_P(Trace, SceneUnloadTest, ::testing::Bool(), traceName);

}  // namespace
