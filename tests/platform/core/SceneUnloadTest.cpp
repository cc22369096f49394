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
using host::Task;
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
    if (GetParam()) {
        // Each root destroyed as on its own: memory goes when the frame ends, in the order of
        // the destroys (the root, then its subtree).
        EXPECT_TRUE(gone.empty());
        t.frames(1);
        EXPECT_EQ(gone, (std::vector<std::string>{"r1", "movedIn", "r1b", "r1a", "late", "early"}));
        EXPECT_EQ(traced, (std::vector<std::string>{"r1", "late"}));
    } else {
        // Freed within the load, in creation order; a child made before its root waits for
        // the frame's end, as the walk had passed it.
        EXPECT_EQ(gone, (std::vector<std::string>{"r1", "r1a", "r1b", "movedIn", "late"}));
        t.frames(1);
        EXPECT_EQ(gone.back(), "early");
    }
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

/// Destroys its target (or unloads the scene) in its first frame hook, then takes its first
/// references to what went, still inside the hook.
class Destroyer : public Component {
public:
    bool byUnload = false;
    GameObject* target = nullptr;
    Mortal* mortal = nullptr;
    bool refsEmpty = false;
    bool ran = false;
    void update() override {
        if (ran) return;
        ran = true;
        if (byUnload) {
            world().loadScene("Empty", {{"objects", nlohmann::json::array()}}, "empty");
        } else {
            world().destroy(*target);
        }
        refsEmpty = !Ref<GameObject>(target) && !Ref<Mortal>(mortal) && !Ref<Component>(mortal) && !mortal->isAlive();
    }
};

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
        GameObject& keeper = t.world.createObject("keeper");
        t.world.dontDestroyOnLoad(keeper);
        auto& d = keeper.addComponent<Destroyer>();
        d.byUnload = byUnload;
        d.target = &parent;
        d.mortal = &m;
        t.frames(2);
        EXPECT_TRUE(d.refsEmpty);
        EXPECT_EQ(gone.size(), 1u);
    }
}

/// Notes, in its destructor, what the world lists and whether a scene can be loaded then.
class Witness : public Component {
public:
    std::vector<std::string>* seen = nullptr;
    bool loaded = true;
    ~Witness() override {
        for (const GameObject* o : world().objects()) seen->push_back(o->name());
        loaded = world().loadScene("Other", {{"objects", nlohmann::json::array()}}, "other");
        seen->push_back(loaded ? "loaded" : "refused");
    }
};

// An unload outside any hook runs destructors during its walk: the world they see lists only
// live objects (the kept ones, and those the walk has not reached yet), and a load asked for
// there is refused with a message rather than restarting the walk under it.
TEST(UnloadDestructorTest, SeesOnlyLiveObjectsAndCannotLoadAScene) {
    TestWorld t;
    std::vector<std::string> seen;
    t.world.dontDestroyOnLoad(t.world.createObject("kept"));
    t.world.createObject("first").addComponent<Witness>().seen = &seen;
    t.world.createObject("second");
    t.frames(1);
    ASSERT_TRUE(t.world.loadScene("Empty", {{"objects", nlohmann::json::array()}}, "empty"));
    EXPECT_EQ(seen, (std::vector<std::string>{"kept", "second", "refused"}));
    EXPECT_EQ(t.world.activeSceneName(), "Empty");
    EXPECT_NE(t.world.lastSceneError().find("'Other' was not loaded"), std::string::npos);
    ASSERT_EQ(t.world.objects().size(), 1u);
    EXPECT_EQ(t.world.objects()[0]->name(), "kept");
    t.frames(1);
}

/// A task whose frame holds a guard that writes to the component when the frame goes.
class Holder : public Component {
public:
    std::vector<std::string>* gone = nullptr;
    std::string note = "frame gone";
    struct Guard {
        Holder* owner;
        ~Guard() { owner->gone->push_back(owner->note); }
    };
    Task Hold() {
        Guard g{this};
        for (;;) co_await host::WaitForNextFrame{};
    }
    void start() override { startTask(Hold()); }
};

// A dropped task's frame is destroyed when the frame ends and may still reach its component:
// an unload outside any hook frees everything else at once but keeps such an object until then.
TEST(UnloadDestructorTest, AnObjectWithATaskWaitsForItsFrameToGo) {
    TestWorld t;
    std::vector<std::string> gone;
    GameObject& o = t.world.createObject("holder");
    o.addComponent<Holder>().gone = &gone;
    o.addComponent<Mortal>().gone = &gone;
    o.getComponent<Mortal>()->label = "object gone";
    t.world.createObject("plain").addComponent<Mortal>().gone = &gone;
    t.frames(1);
    ASSERT_TRUE(t.world.loadScene("Empty", {{"objects", nlohmann::json::array()}}, "empty"));
    EXPECT_EQ(gone, std::vector<std::string>{""});
    t.frames(1);
    EXPECT_EQ(gone, (std::vector<std::string>{"", "frame gone", "object gone"}));
}

std::string traceName(const ::testing::TestParamInfo<bool>& p) { return p.param ? "Traced" : "Untraced"; }
INSTANTIATE_TEST_SUITE_P(Trace, SceneUnloadTest, ::testing::Bool(), traceName);

}  // namespace
