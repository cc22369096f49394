/*
 * Checks the life of objects and components from scene load to destruction: when hooks run, what
 * lookups return and which scenes are refused. The recorder component appends "label.hook" strings
 * to a list owned by the fixture, and tests compare that list as a whole, so both order and
 * absence count. Objects come either from scene JSON, where classes, fields and operations are
 * found by name, or from direct calls on the world. Awake runs inside the call that loads, creates
 * or activates, while start and update wait for a frame, so many tests check the list before and
 * after stepping frames.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tests/support/TestWorld.h"

namespace {

using host::Component;
using host::GameObject;
using testing_support::TestWorld;

// Components made by the scene loader cannot be handed a log, so they reach it through this
// global. It must be set before a Recorder wakes, as the hooks use it without a check.
std::vector<std::string>* g_events = nullptr;

/// Records its hooks as "<label>.<hook>".
class Recorder : public Component {
public:
    // addComponent wakes the component before the caller can assign a label, so such components
    // log "r.awake" and carry their own label only afterwards.
    std::string label = "r";
    bool destroyOwnObjectInAwake = false;
    bool destroySelfInAwake = false;
    std::string loadSceneInUpdate;

    void awake() override {
        g_events->push_back(label + ".awake");
        if (destroyOwnObjectInAwake) world().destroy(gameObject());
        if (destroySelfInAwake) world().destroy(*this);
    }
    void start() override { g_events->push_back(label + ".start"); }
    void update() override {
        g_events->push_back(label + ".update");
        // The request is repeated on each update for as long as the name is set, and the load
        // itself waits until the frame's updates are done.
        if (!loadSceneInUpdate.empty()) world().requestSceneLoad(loadSceneInUpdate);
    }
    // Fixed steps and GUI passes are counted, not logged, which keeps the exact event lists free
    // of them.
    void fixedUpdate() override { ++fixedSteps; }
    void onGui() override { ++guiPasses; }
    void Ping() { g_events->push_back(label + ".Ping"); }
    void Leave() {
        g_events->push_back(label + ".Leave");
        world().destroy(*this);
    }
    void Add(std::int32_t n) { total += n; }

    // These strings are the names used in scene JSON and in calls by name, so changing one means
    // changing the tests that spell it.
    static void describe(host::TypeBuilder<Recorder>& t) {
        t.field("label", &Recorder::label)
            .field("destroyOwnObjectInAwake", &Recorder::destroyOwnObjectInAwake)
            .field("destroySelfInAwake", &Recorder::destroySelfInAwake)
            .field("loadSceneInUpdate", &Recorder::loadSceneInUpdate)
            .field("other", &Recorder::other)
            .operation("Ping", &Recorder::Ping)
            .operation("Leave", &Recorder::Leave)
            .operation("Add", &Recorder::Add);
    }

    int fixedSteps = 0;
    int guiPasses = 0;
    std::int32_t total = 0;
    host::Ref<Recorder> other;
};

/// A component with no per-frame hooks.
class Idle : public Component {};

class LifecycleTest : public ::testing::Test {
protected:
    // Scenes name their component classes as strings, so both types must be registered before a
    // test loads one.
    void SetUp() override {
        g_events = &events;
        t.world.types().add<Recorder>("Recorder");
        t.world.types().add<Idle>("Idle");
    }
    // This runs before the fixture's members are destroyed, so a Recorder hook that logged during
    // the world's destruction would find a null pointer here.
    void TearDown() override { g_events = nullptr; }

    // Gives the object exactly one Recorder, which lets tests patch further fields through
    // ["components"][0]["fields"].
    static nlohmann::json object(const std::string& id, const std::string& label, bool active = true) {
        return {
            {"id", id}, {"active", active}, {"components", {{{"class", "Recorder"}, {"fields", {{"label", label}}}}}}};
    }

    // Declared before the world, so the list is destroyed after it.
    std::vector<std::string> events;
    TestWorld t;
};

TEST_F(LifecycleTest, HooksRunInDocumentedOrder) {
    t.world.scenes().add("A", {{"objects", {object("a", "a"), object("b", "b")}}});
    ASSERT_TRUE(t.world.loadScene("A"));
    // Every awake of the scene has run by the time loadScene returns, and no start has.
    EXPECT_EQ(events, (std::vector<std::string>{"a.awake", "b.awake"}));
    t.frames(2);
    EXPECT_EQ(events, (std::vector<std::string>{"a.awake", "b.awake", "a.start", "b.start", "a.update", "b.update",
                                                "a.update", "b.update"}));
}

TEST_F(LifecycleTest, InactiveObjectWakesWhenActivatedInsideTheCall) {
    t.world.scenes().add("A", {{"objects", {object("a", "a", false)}}});
    ASSERT_TRUE(t.world.loadScene("A"));
    t.frames(1);
    EXPECT_TRUE(events.empty());
    GameObject* a = t.world.findByPath("a");
    ASSERT_NE(a, nullptr);
    a->setActive(true);
    EXPECT_EQ(events, std::vector<std::string>{"a.awake"});
    // Switching off and on again must not log a second awake, and start still waits for the frame.
    a->setActive(false);
    a->setActive(true);
    t.frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"a.awake", "a.start", "a.update"}));
}

// The child is active in its own right, so only the parent holds it back. Activating the parent
// wakes both within the call, parent first.
TEST_F(LifecycleTest, ChildOfInactiveParentWakesWithTheParent) {
    nlohmann::json child = object("c", "c");
    child["parent"] = "p";
    t.world.scenes().add("A", {{"objects", {object("p", "p", false), child}}});
    ASSERT_TRUE(t.world.loadScene("A"));
    EXPECT_TRUE(events.empty());
    t.world.findByPath("p")->setActive(true);
    EXPECT_EQ(events, (std::vector<std::string>{"p.awake", "c.awake"}));
    EXPECT_EQ(t.world.findByPath("p/c")->name(), "c");
}

TEST_F(LifecycleTest, DisabledComponentGetsNoFrameHooks) {
    GameObject& o = t.world.createObject("o");
    auto& r = o.addComponent<Recorder>();
    // Awake has already run inside addComponent, so disabling here holds back start and update
    // only. Start then comes in the first frame after enabling.
    r.setEnabled(false);
    t.frames(3);
    EXPECT_EQ(events, std::vector<std::string>{"r.awake"});
    r.setEnabled(true);
    t.frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"r.awake", "r.start", "r.update"}));
}

TEST_F(LifecycleTest, FixedStepsFollowGameTimeAndTimeScale) {
    GameObject& o = t.world.createObject("o");
    auto& r = o.addComponent<Recorder>();
    t.runFor(1.0f);
    // About 50 steps in one second means a step of 0.02 seconds, and the tolerance of 1 covers a
    // step that falls on the edge of the interval.
    EXPECT_NEAR(r.fixedSteps, 50, 1);
    // At scale 0 frames still run but add nothing to game time, so the time can be compared
    // exactly and no fixed step comes due.
    t.world.time().setTimeScale(0.0f);
    const float before = t.world.time().time();
    const int steps = r.fixedSteps;
    t.frames(30);
    EXPECT_EQ(t.world.time().time(), before);
    EXPECT_EQ(r.fixedSteps, steps);
}

TEST_F(LifecycleTest, GuiHookRunsLayoutAndRepaintEveryFrame) {
    GameObject& o = t.world.createObject("o");
    auto& r = o.addComponent<Recorder>();
    t.frames(1);
    // One frame calls the hook twice, once for layout and once for repaint.
    EXPECT_EQ(r.guiPasses, 2);
}

TEST_F(LifecycleTest, SceneLoadHappensAtEndOfFrameAndKeepsSurvivors) {
    nlohmann::json loader = object("a", "a");
    loader["components"][0]["fields"]["loadSceneInUpdate"] = "B";
    t.world.scenes().add("A", {{"objects", {loader, object("keep", "keep")}}});
    t.world.scenes().add("B", {{"objects", {object("b", "b")}}});
    ASSERT_TRUE(t.world.loadScene("A"));
    GameObject* keep = t.world.findByPath("keep");
    t.world.dontDestroyOnLoad(*keep);
    // A Ref can still be asked after its object is gone, which a raw pointer could not.
    host::Ref<GameObject> a = t.world.findByPath("a");
    // Drops the awakes of the first load. In the list below b.awake comes last and b.start is
    // missing, because the new scene starts in the following frame.
    events.clear();
    t.frames(1);
    // Both updates ran before the load replaced the scene.
    EXPECT_EQ(events, (std::vector<std::string>{"a.start", "keep.start", "a.update", "keep.update", "b.awake"}));
    EXPECT_FALSE(a);
    EXPECT_EQ(t.world.activeSceneName(), "B");
    EXPECT_NE(t.world.findByPath("keep"), nullptr);
    EXPECT_NE(t.world.findByPath("b"), nullptr);
}

// A later request replaces the earlier one, so B is not loaded even briefly and its object never
// appears.
TEST_F(LifecycleTest, LastSceneRequestOfAFrameWins) {
    t.world.scenes().add("B", {{"objects", {object("b", "b")}}});
    t.world.scenes().add("C", {{"objects", {object("c", "c")}}});
    t.world.requestSceneLoad("B");
    t.world.requestSceneLoad("C");
    t.frames(1);
    EXPECT_EQ(t.world.activeSceneName(), "C");
    EXPECT_EQ(t.world.findByPath("b"), nullptr);
}

TEST_F(LifecycleTest, UnknownSceneWarnsAndChangesNothing) {
    t.world.scenes().add("A", {{"objects", {object("a", "a")}}});
    ASSERT_TRUE(t.world.loadScene("A"));
    t.world.requestSceneLoad("Nowhere");
    t.frames(1);
    EXPECT_EQ(t.world.activeSceneName(), "A");
    EXPECT_NE(t.world.findByPath("a"), nullptr);
    // requestSceneLoad has returned long before the name is looked up, so the failure shows in the
    // log and the current scene stays.
    EXPECT_TRUE(t.log->contains("Unknown scene 'Nowhere'"));
}

TEST_F(LifecycleTest, DuplicateDestroyingItsOwnObjectInAwakeIsSafe) {
    nlohmann::json dup = object("d", "d");
    dup["components"][0]["fields"]["destroyOwnObjectInAwake"] = true;
    nlohmann::json after = object("e", "e");
    // Placed under the object that is about to destroy itself, so e is gone when its turn to wake
    // comes, while its neighbour f still wakes.
    after["parent"] = "d";
    t.world.scenes().add("A", {{"objects", {dup, after, object("f", "f")}}});
    ASSERT_TRUE(t.world.loadScene("A"));
    // The child went with its parent before it could wake.
    EXPECT_EQ(events, (std::vector<std::string>{"d.awake", "f.awake"}));
    EXPECT_EQ(t.world.findByPath("d"), nullptr);
    // Further frames run over whatever the destroyed objects left behind, and nothing more is
    // asserted.
    t.frames(2);
}

TEST_F(LifecycleTest, ComponentDestroyingItselfInAwakeDoesNotSkipItsNeighbour) {
    // Woken by the scene load, or later by activating the object.
    for (const bool activeAtLoad : {true, false}) {
        SCOPED_TRACE(activeAtLoad);
        events.clear();
        nlohmann::json o = object("o", "first", activeAtLoad);
        o["components"][0]["fields"]["destroySelfInAwake"] = true;
        // The second Recorder sits right behind the one that removes itself. A loop that simply
        // stepped on by index would jump over it once the list closed up.
        o["components"].push_back({{"class", "Recorder"}, {"fields", {{"label", "second"}}}});
        t.world.scenes().add("A", {{"objects", {o}}});
        ASSERT_TRUE(t.world.loadScene("A"));
        if (!activeAtLoad) t.world.findByPath("o")->setActive(true);
        t.frames(1);
        EXPECT_EQ(events, (std::vector<std::string>{"first.awake", "second.awake", "second.start", "second.update"}));
    }
}

TEST_F(LifecycleTest, ReferencesReadEmptyAfterDestroy) {
    GameObject& parent = t.world.createObject("parent");
    GameObject& child = t.world.createObject("child", &parent);
    auto& r = child.addComponent<Recorder>();
    host::Ref<GameObject> refParent = &parent;
    host::Ref<GameObject> refChild = &child;
    host::Ref<Recorder> refComponent = &r;
    host::Ref<Component> asBase = refComponent;
    ASSERT_TRUE(refChild && refComponent && asBase);
    // Destroying the parent takes the child and its component along, and the references read empty
    // at once, before another frame runs.
    t.world.destroy(parent);
    EXPECT_FALSE(refParent);
    EXPECT_FALSE(refChild);
    EXPECT_FALSE(refComponent);
    EXPECT_FALSE(asBase);
    EXPECT_EQ(refComponent.get(), nullptr);
    EXPECT_EQ(t.world.findByPath("parent"), nullptr);
    t.frames(1);
    // The component was destroyed before its first frame, so it never starts.
    EXPECT_EQ(events, std::vector<std::string>{"r.awake"});
}

class Destroyer : public Component {
public:
    host::Ref<GameObject> victim;
    void update() override {
        // The victim goes first and the destroyer's own object last. The check covers a Ref that
        // was never set or whose object is already gone.
        if (victim) world().destroy(*victim);
        world().destroy(gameObject());
    }
};

TEST_F(LifecycleTest, DestroyingDuringFrameHooksSkipsTheDestroyed) {
    GameObject& a = t.world.createObject("a");
    GameObject& b = t.world.createObject("b");
    a.addComponent<Destroyer>().victim = &b;
    b.addComponent<Recorder>().label = "b";
    t.frames(3);
    // Starts run ahead of updates, so b has started when a's update destroys it, and b.update
    // never follows. The awake reads "r" because the label was set after it.
    EXPECT_EQ(events, (std::vector<std::string>{"r.awake", "b.start"}));
    EXPECT_TRUE(t.world.objects().empty());
}

TEST_F(LifecycleTest, LookupsFindActiveObjectsOnly) {
    GameObject& p = t.world.createObject("p");
    // The last argument creates the object inactive. It comes before the visible one, so a lookup
    // that ignored activity would return it first.
    GameObject& hidden = t.world.createObject("hidden", &p, false);
    hidden.setTag("Player");
    hidden.addComponent<Idle>();
    GameObject& shown = t.world.createObject("shown", &p);
    shown.setTag("Player");
    auto& idle = shown.addComponent<Idle>();
    EXPECT_EQ(t.world.findWithTag("Player"), &shown);
    EXPECT_EQ(t.world.mainCamera(), nullptr);
    EXPECT_EQ(p.getComponentInChildren<Idle>(), &idle);
    // Passing true includes inactive objects, so the hidden one counts too.
    EXPECT_NE(p.getComponentInChildren<Idle>(true), nullptr);
    EXPECT_EQ(t.world.findObjectOfType<Idle>(), &idle);
    std::vector<Idle*> all;
    // A second Idle on the same object shows that getComponents returns each component of a type
    // and not just the first.
    shown.addComponent<Idle>();
    shown.getComponents(all);
    EXPECT_EQ(all.size(), 2u);
}

TEST_F(LifecycleTest, TagLookupsFollowEveryChangeOfTheScene) {
    // Each step changes what the lookup must answer, after the answer before it was kept.
    GameObject& parent = t.world.createObject("parent");
    GameObject& first = t.world.createObject("first", &parent);
    EXPECT_EQ(t.world.mainCamera(), nullptr);
    first.setTag("MainCamera");
    EXPECT_EQ(t.world.mainCamera(), &first);
    // The tagged object itself is not touched here, so a kept answer must also be dropped when an
    // ancestor changes.
    parent.setActive(false);
    EXPECT_EQ(t.world.mainCamera(), nullptr);
    GameObject& second = t.world.createObject("second");
    second.setTag("MainCamera");
    EXPECT_EQ(t.world.mainCamera(), &second);
    // Leaving the inactive parent makes the first object active again, and it wins over the second
    // although both now carry the tag.
    first.transform().setParent(nullptr, true);
    EXPECT_EQ(t.world.mainCamera(), &first);
    t.world.destroy(first);
    EXPECT_EQ(t.world.mainCamera(), &second);
    second.setTag("Untagged");
    EXPECT_EQ(t.world.mainCamera(), nullptr);
}

TEST_F(LifecycleTest, ObjectsReactivatedOutOfOrderUpdateInCreationOrder) {
    std::vector<GameObject*> objects;
    for (const char* label : {"a", "b", "c", "d"}) {
        GameObject& o = t.world.createObject(label);
        o.addComponent<Recorder>().label = label;
        objects.push_back(&o);
    }
    t.frames(1);
    for (GameObject* o : objects) o->setActive(false);
    // Activation runs d, c, b, a, yet updates must follow the order of creation.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) (*it)->setActive(true);
    // One of them leaves again before the lists are merged.
    objects[1]->setActive(false);
    events.clear();
    t.frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"a.update", "c.update", "d.update"}));
}

TEST_F(LifecycleTest, OperationsByName) {
    GameObject& o = t.world.createObject("o");
    auto& r = o.addComponent<Recorder>();
    EXPECT_TRUE(t.world.sendMessage(o, "Ping"));
    EXPECT_TRUE(t.world.invoke(r, "Add", std::int32_t{5}));
    EXPECT_EQ(r.total, 5);
    // A string does not fit the integer parameter, so the call is refused and the total stays at
    // 5.
    EXPECT_FALSE(t.world.invoke(r, "Add", std::string("five")));
    EXPECT_FALSE(t.world.sendMessage(o, "Nope"));
    EXPECT_EQ(r.total, 5);
    EXPECT_EQ(events, (std::vector<std::string>{"r.awake", "r.Ping"}));
}

// Each Leave removes the component that is handling the message, so the list shrinks while it is
// being delivered.
TEST_F(LifecycleTest, MessageReachesEveryComponentEvenWhenOneDestroysItself) {
    GameObject& o = t.world.createObject("o");
    for (const char* label : {"a", "b", "c"}) o.addComponent<Recorder>().label = label;
    events.clear();
    EXPECT_TRUE(t.world.sendMessage(o, "Leave"));
    EXPECT_EQ(events, (std::vector<std::string>{"a.Leave", "b.Leave", "c.Leave"}));
    EXPECT_EQ(o.getComponent<Recorder>(), nullptr);
}

TEST_F(LifecycleTest, SceneFieldsResolveReferencesBetweenObjects) {
    nlohmann::json a = object("a", "a");
    // The target b comes later in the list than a, so the reference can be resolved only once both
    // objects are known.
    a["components"][0]["fields"]["other"] = {{"ref", "b"}, {"component", "Recorder"}};
    t.world.scenes().add("A", {{"objects", {a, object("b", "b")}}});
    ASSERT_TRUE(t.world.loadScene("A"));
    auto* ra = t.world.findByPath("a")->getComponent<Recorder>();
    ASSERT_TRUE(ra->other);
    EXPECT_EQ(ra->other->label, "b");
}

// The message need only occur somewhere in the error text, as it is searched for and not compared
// whole.
struct BadScene {
    const char* what;
    nlohmann::json objects;
    const char* message;
};

TEST_F(LifecycleTest, MalformedScenesAreRefusedWhole) {
    // The numeric rows use values that a double holds but a float does not: the largest float is
    // about 3.4e38, so 1e39 and -1e300 must be refused and not turned into infinity.
    const BadScene cases[] = {
        {"unknown class",
         {{{"id", "x"}, {"components", {{{"class", "Nope"}}}}}},
         "object 'x' field 'components': unknown class 'Nope'"},
        {"unknown field",
         {{{"id", "x"}, {"components", {{{"class", "Recorder"}, {"fields", {{"labl", "q"}}}}}}}},
         "object 'x' field 'Recorder.labl': unknown field"},
        {"wrong type",
         {{{"id", "x"}, {"components", {{{"class", "Recorder"}, {"fields", {{"label", 3}}}}}}}},
         "object 'x' field 'Recorder.label': expected a string"},
        {"unknown ref",
         {{{"id", "x"}, {"components", {{{"class", "Recorder"}, {"fields", {{"other", {{"ref", "y"}}}}}}}}}},
         "object 'x' field 'Recorder.other': unknown object id 'y'"},
        {"duplicate id", {{{"id", "x"}}, {{"id", "x"}}}, "object 'x' field 'id': duplicate id"},
        {"unknown parent", {{{"id", "x"}, {"parent", "q"}}}, "object 'x' field 'parent': unknown object id 'q'"},
        {"cycle", {{{"id", "x"}, {"parent", "y"}}, {{"id", "y"}, {"parent", "x"}}}, "parents form a cycle"},
        {"bad vector",
         {{{"id", "x"}, {"position", {1, 2}}}},
         "object 'x' field 'position': expected a list of 3 numbers"},
        {"typo key", {{{"id", "x"}, {"positon", {1, 2, 3}}}}, "object 'x' field 'positon': unknown key"},
        {"position beyond a float",
         {{{"id", "x"}, {"position", {1e39, 0, 0}}}},
         "object 'x' field 'position': item 0: expected a finite number"},
        {"angle beyond a float",
         {{{"id", "x"}, {"euler", {0, -1e300, 0}}}},
         "object 'x' field 'euler': item 1: expected a finite number"},
        {"scale beyond a float",
         {{{"id", "x"}, {"scale", {{"x", 1}, {"y", 1}, {"z", 1e39}}}}},
         "object 'x' field 'scale': expected a finite number"},
    };
    // A good scene is loaded first, so each refusal can be checked to leave it in place.
    t.world.scenes().add("Good", {{"objects", {object("g", "g")}}});
    ASSERT_TRUE(t.world.loadScene("Good"));
    for (const BadScene& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        EXPECT_FALSE(t.world.loadScene("Bad", {{"objects", c.objects}}, "bad.json"));
        EXPECT_NE(t.world.lastSceneError().find(c.message), std::string::npos) << t.world.lastSceneError();
        EXPECT_NE(t.world.lastSceneError().find("bad.json"), std::string::npos);
        EXPECT_EQ(t.world.activeSceneName(), "Good");
        EXPECT_NE(t.world.findByPath("g"), nullptr);
        // No object of a refused scene may wake, not even one listed ahead of the fault.
        EXPECT_TRUE(events.empty());
    }
}

}  // namespace
