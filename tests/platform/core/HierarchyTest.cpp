/*
 * Checks which components get their update when objects are enabled, moved, added or destroyed,
 * also in the middle of a pass. A stage builds a row of actors that write their labels to one
 * shared log, and each frame is then read back as a string such as "abcd". One actor can be given
 * an action to run inside its own update, which is how changes are made during a pass. The last
 * test loads a parent chain 30000 deep, runs it and unloads it.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/TestWorld.h"

namespace {

using host::Component;
using host::GameObject;
using testing_support::TestWorld;

/// Logs its updates; runs `act` (once) inside its update.
class Actor : public Component {
public:
    std::string label;
    std::vector<std::string>* log = nullptr;
    std::function<void()> act;
    void update() override {
        log->push_back(label);
        // The exchange empties act before the call, so the action runs once, and the callable
        // being run is a temporary that does not depend on the member.
        if (act) std::exchange(act, nullptr)();
    }
};

// The actors hold a pointer to the log member, so a stage must stay where it was built and not be
// copied or moved.
struct Stage {
    TestWorld t;
    std::vector<std::string> log;
    std::vector<Actor*> actors;
    explicit Stage(int n) {
        for (int i = 0; i < n; ++i) {
            auto& a = t.world.createObject("o" + std::to_string(i)).addComponent<Actor>();
            a.label = std::string(1, static_cast<char>('a' + i));
            a.log = &log;
            actors.push_back(&a);
        }
        // The first frame also runs the first updates, which is why the log is cleared after it.
        t.frames(1);  // all started
        log.clear();
    }
    std::string frame() {
        log.clear();
        t.frames(1);
        std::string s;
        for (auto& l : log) s += l;
        return s;
    }
};

TEST(HookListTest, ChangesDuringAPassTakeEffectAtOnceAndKeepTheOrder) {
    struct Case {
        const char* what;
        std::function<void(Stage&)> setUp;    // before the frame
        std::function<void(Stage&)> duringB;  // inside b's update
        const char* thisFrame;
        const char* nextFrame;
    };
    // The changes happen in b's update, when a has already run and c and d are still to come.
    // Enabling a there gives "bcd" now and "abcd" next frame, while disabling c shortens the
    // current frame to "abd". A new component has to wait for the next frame.
    const std::vector<Case> cases = {
        {"disable a later one", {}, [](Stage& s) { s.actors[2]->setEnabled(false); }, "abd", "abd"},
        {"enable a later one", [](Stage& s) { s.actors[2]->setEnabled(false); },
         [](Stage& s) { s.actors[2]->setEnabled(true); }, "abcd", "abcd"},
        {"re-enable an earlier one", [](Stage& s) { s.actors[0]->setEnabled(false); },
         [](Stage& s) { s.actors[0]->setEnabled(true); }, "bcd", "abcd"},
        {"disable itself and come back",
         {},
         [](Stage& s) {
             s.actors[1]->setEnabled(false);
             s.actors[1]->setEnabled(true);
         },
         "abcd",
         "abcd"},
        {"deactivate a later object", {}, [](Stage& s) { s.actors[3]->gameObject().setActive(false); }, "abc", "abc"},
        {"destroy the one before", {}, [](Stage& s) { s.t.world.destroy(s.actors[0]->gameObject()); }, "abcd", "bcd"},
        {"destroy a later one", {}, [](Stage& s) { s.t.world.destroy(*s.actors[2]); }, "abd", "abd"},
        {"add a new one",
         {},
         [](Stage& s) {
             auto& e = s.t.world.createObject("e").addComponent<Actor>();
             e.label = "e";
             e.log = &s.log;
         },
         "abcd",
         "abcde"},
    };
    for (const Case& c : cases) {
        Stage s(4);
        // The leading frame shows the state left by setUp.
        if (c.setUp) c.setUp(s);
        s.frame();
        // The action holds c and s by reference and is used up by the next frame, well within
        // their scope.
        s.actors[1]->act = [&] { c.duringB(s); };
        EXPECT_EQ(s.frame(), c.thisFrame) << c.what;
        EXPECT_EQ(s.frame(), c.nextFrame) << c.what;
    }
}

TEST(HookListTest, ParentActivityReachesTheHooksOfDescendants) {
    Stage s(0);
    GameObject& root = s.t.world.createObject("root");
    GameObject& mid = s.t.world.createObject("mid", &root);
    GameObject& leaf = s.t.world.createObject("leaf", &mid);
    auto& a = leaf.addComponent<Actor>();
    a.label = "x";
    a.log = &s.log;
    s.t.frames(1);
    EXPECT_EQ(s.frame(), "x");
    root.setActive(false);
    EXPECT_FALSE(leaf.activeInHierarchy());
    EXPECT_EQ(s.frame(), "");
    // With mid switched off as well, turning root on again must not reach leaf.
    mid.setActive(false);
    root.setActive(true);
    EXPECT_EQ(s.frame(), "");
    // Moving out from under the inactive parent brings it back.
    leaf.transform().setParent(&root.transform());
    EXPECT_TRUE(leaf.activeInHierarchy());
    EXPECT_EQ(s.frame(), "x");
}

class Marker : public Component {
public:
    void update() override { ++updates; }
    int updates = 0;
};

TEST(HierarchyTest, DeepParentChainLoadsRunsAndUnloads) {
    // Each object the parent of the next: walks, destroy and unload must not recurse per level.
    constexpr int kDepth = 30000;
    // The second pass lists n29999 first, so each parent id names an object that comes later in
    // the list.
    for (const bool parentsFirst : {true, false}) {
        TestWorld t;
        t.world.types().add<Marker>("Marker");
        nlohmann::json objects = nlohmann::json::array();
        for (int k = 0; k < kDepth; ++k) {
            const int i = parentsFirst ? k : kDepth - 1 - k;
            nlohmann::json o = {{"id", "n" + std::to_string(i)}, {"position", {0, 1, 0}}};
            if (i > 0) o["parent"] = "n" + std::to_string(i - 1);
            if (i == kDepth - 1) o["components"] = {{{"class", "Marker"}}};
            objects.push_back(std::move(o));
        }
        t.world.scenes().add("Chain", {{"objects", objects}});
        t.world.scenes().add("Empty", {{"objects", nlohmann::json::array()}});
        ASSERT_TRUE(t.world.loadScene("Chain")) << t.world.lastSceneError();
        ASSERT_EQ(t.world.objects().size(), static_cast<std::size_t>(kDepth));
        GameObject& root = *t.world.findByPath("n0");
        auto* marker = root.getComponentInChildren<Marker>();
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(root.transform().find("n" + std::to_string(kDepth - 1)), &marker->transform());
        // Each object sits 1 above its parent, n0 included, so the heights add up to 30000, which
        // a float holds exactly.
        EXPECT_FLOAT_EQ(marker->transform().position().y, static_cast<float>(kDepth));
        t.frames(2);
        EXPECT_EQ(marker->updates, 2);
        root.setActive(false);
        EXPECT_FALSE(marker->isActiveAndEnabled());
        root.setActive(true);
        t.frames(1);
        EXPECT_EQ(marker->updates, 3);
        // The load below destroys the component, so from there on only the Ref may be asked, not
        // the raw pointer.
        host::Ref<Marker> ref(marker);
        ASSERT_TRUE(t.world.loadScene("Empty"));
        EXPECT_TRUE(ref.empty());
        EXPECT_TRUE(t.world.objects().empty());
        t.frames(1);
    }
}

}  // namespace
