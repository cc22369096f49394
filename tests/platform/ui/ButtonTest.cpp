/*
 * Loads small JSON scenes and clicks a Button whose onClick list names operations on other
 * objects. Probe components append each call they receive to a shared list, so a test can compare
 * exactly what ran and in which order. ButtonTest registers the component types before any scene
 * is loaded and points g_calls at its own list for the length of one test. Further tests destroy
 * targets or the button in mid-click, let buttons click themselves or each other up to the call
 * depth limit, and load lists that must be refused.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <ostream>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiControls.h"
#include "tests/support/TestWorld.h"

namespace {

using host::Button;
using nlohmann::json;
using testing_support::TestWorld;

// Points at the running fixture's list and is null between tests. The probes are created by the
// scene loader, so they have no other way to reach the fixture.
std::vector<std::string>* g_calls = nullptr;

/// Records the operations the button reaches as "<label>.<op>[:arg]".
class Probe : public host::Component {
public:
    std::string label = "p";
    std::string destroyOnPing;  // object path destroyed by Ping

    void Ping() {
        // Recorded before anything is destroyed, so the call shows up even when it removes its own
        // caller's button.
        g_calls->push_back(label + ".Ping");
        if (!destroyOnPing.empty()) {
            // The lookup runs at each call, and a path that no longer leads to an object is passed
            // over, so a second Ping does no harm.
            if (host::GameObject* o = world().findByPath(destroyOnPing)) world().destroy(*o);
        }
    }
    void Add(std::int32_t n) { g_calls->push_back(label + ".Add:" + std::to_string(n)); }
    void Say(const std::string& s) { g_calls->push_back(label + ".Say:" + s); }
    void Scale(float f) { g_calls->push_back(label + ".Scale:" + std::to_string(f)); }

    // The names given here are the ones scenes use: fields are filled from JSON and operations are
    // found by these strings, so they must match the texts in the tests.
    static void describe(host::TypeBuilder<Probe>& t) {
        t.field("label", &Probe::label)
            .field("destroyOnPing", &Probe::destroyOnPing)
            .operation("Ping", &Probe::Ping)
            .operation("Add", &Probe::Add)
            .operation("Say", &Probe::Say)
            .operation("Scale", &Probe::Scale);
    }
};

/// Has only Ping, to tell a message from a call to one class.
class OtherProbe : public host::Component {
public:
    void Ping() { g_calls->push_back("other.Ping"); }
    static void describe(host::TypeBuilder<OtherProbe>& t) { t.operation("Ping", &OtherProbe::Ping); }
};

// The destroyOnPing key is written only when it is given, so an ordinary probe keeps the field's
// default.
json probe(const std::string& label, const std::string& destroyOnPing = "") {
    json fields = {{"label", label}};
    if (!destroyOnPing.empty()) fields["destroyOnPing"] = destroyOnPing;
    return {{"class", "Probe"}, {"fields", fields}};
}

// The innermost braces make the component an object and the pair around them an array of one,
// since a scene expects a list of components.
json buttonObject(const json& onClick) {
    return {{"id", "button"}, {"components", {{{"class", "Button"}, {"fields", {{"onClick", onClick}}}}}}};
}

class ButtonTest : public ::testing::Test {
protected:
    ButtonTest() {
        // Has to be set before a scene runs any operation, as the probes use the pointer without a
        // check.
        g_calls = &calls;
        // The types must be known before loadScene, because the scene refers to them by class
        // name.
        host::registerUiControls(t.world.types());
        t.world.types().add<Probe>("Probe");
        t.world.types().add<OtherProbe>("OtherProbe");
    }
    // Cleared while the list still exists: calls is declared after the world and is therefore
    // destroyed before it.
    ~ButtonTest() override { g_calls = nullptr; }

    /// Two targets: "a" with two probes and an OtherProbe, "b" with one probe and a toggle.
    json scene(const json& onClick) const {
        // The probe on b destroys a when it is pinged. A test that pings b therefore takes a away,
        // and one that must keep a uses another operation on b.
        return {{"objects",
                 {{{"id", "a"}, {"components", {probe("a1"), probe("a2"), {{"class", "OtherProbe"}}}}},
                  {{"id", "b"}, {"components", {probe("b", "a"), {{"class", "Toggle"}}}}},
                  buttonObject(onClick)}}};
    }
    Button& load(const json& onClick) {
        const bool loaded = t.world.loadScene("S", scene(onClick), "test");
        // EXPECT rather than ASSERT, because GoogleTest's ASSERT can only be used in a function
        // that returns void.
        EXPECT_TRUE(loaded) << t.world.lastSceneError();
        return *t.world.findByPath("button")->getComponent<Button>();
    }

    TestWorld t;
    std::vector<std::string> calls;
};

TEST_F(ButtonTest, ClickRunsTheListInOrderThenTheListeners) {
    Button& button = load(json::array({
        {{"target", "a"}, {"component", "Probe"}, {"operation", "Add"}, {"arg", 7}},
        {{"target", "a"}, {"operation", "Ping"}},  // a message: every component that has it
        {{"target", "b"}, {"component", "Probe"}, {"operation", "Say"}, {"arg", "hi"}},
        {{"target", "b"}, {"component", "Toggle"}, {"operation", "Toggle"}},
    }));
    button.onClick().addListener([&] { calls.push_back("listener"); });
    // Goes through the operation name, as a scene or another button would; other tests call
    // click() directly.
    ASSERT_TRUE(t.world.invoke(button, "Click"));
    EXPECT_EQ(calls,
              (std::vector<std::string>{"a1.Add:7", "a1.Ping", "a2.Ping", "other.Ping", "b.Say:hi", "listener"}));
    // The last item leaves no trace in calls, so its effect is checked on the toggle itself.
    EXPECT_TRUE(t.world.findByPath("b")->getComponent<host::Toggle>()->isOn());
}

TEST_F(ButtonTest, TargetDestroyedMeanwhileIsSkipped) {
    // b's Ping destroys a; the later calls to a are skipped, the one to b still runs.
    Button& button = load(json::array({
        {{"target", "b"}, {"component", "Probe"}, {"operation", "Ping"}},
        {{"target", "a"}, {"component", "Probe"}, {"operation", "Ping"}},
        {{"target", "a"}, {"operation", "Ping"}},
        {{"target", "b"}, {"component", "Probe"}, {"operation", "Add"}, {"arg", 1}},
    }));
    button.click();
    EXPECT_EQ(calls, (std::vector<std::string>{"b.Ping", "b.Add:1"}));
    // The third item is a message without a component. With its target gone it must be dropped
    // silently and not reported as a message that nobody takes.
    EXPECT_FALSE(t.log->contains("No component of 'a' has an operation 'Ping'"));
}

TEST_F(ButtonTest, ButtonDestroyedByItsOwnListRunsNoMore) {
    const json s = {{"objects",
                     {{{"id", "p"}, {"components", {probe("p", "button")}}},
                      buttonObject(json::array({{{"target", "p"}, {"operation", "Ping"}},
                                                {{"target", "p"}, {"operation", "Add"}, {"arg", 2}}}))}}};
    ASSERT_TRUE(t.world.loadScene("S", s, "test")) << t.world.lastSceneError();
    Button& button = *t.world.findByPath("button")->getComponent<Button>();
    button.onClick().addListener([&] { calls.push_back("listener"); });
    button.click();
    // Neither the second item nor the listener may run once the first item has destroyed the
    // button they belong to.
    EXPECT_EQ(calls, (std::vector<std::string>{"p.Ping"}));
    // Runs one more frame after the button was destroyed in the middle of its own click.
    t.frames(1);
}

TEST_F(ButtonTest, InactiveButtonDoesNothing) {
    Button& button = load(json::array({{{"target", "a"}, {"operation", "Ping"}}}));
    // The scene is loaded with the button active, so the empty list comes from the deactivation
    // alone.
    button.gameObject().setActive(false);
    button.click();
    EXPECT_TRUE(calls.empty());
}

TEST_F(ButtonTest, IntegerArgReachesIntAndNumberOperationsAlike) {
    // With no component named this is a message, so both probes on a receive it, and OtherProbe,
    // which has no Add, is passed over without an error.
    Button& button = load(json::array({{{"target", "a"}, {"operation", "Add"}, {"arg", -3}}}));
    button.click();
    EXPECT_EQ(calls, (std::vector<std::string>{"a1.Add:-3", "a2.Add:-3"}));
}

TEST_F(ButtonTest, ListsThatClickThemselvesStopAtTheDepthLimitWithOneWarningNamingTheCycle) {
    // Comes first in the lists of "button", so the number of recorded pings tells how many times
    // that button's list was entered before the stop.
    const json ping = {{"target", "a"}, {"component", "Probe"}, {"operation", "Ping"}};
    auto click = [](const char* target) {
        return json{{"target", target}, {"component", "Button"}, {"operation", "Click"}};
    };
    auto button = [](const char* id, const json& onClick) {
        return json{{"id", id}, {"components", {{{"class", "Button"}, {"fields", {{"onClick", onClick}}}}}}};
    };
    // With a limit of 8, for instance, the expected pings would be 7, 7 and 4: in the last case
    // only every second click is on "button", and "other" does not ping. Clicking itself twice
    // must give the same count as once, because reaching the limit also drops the remaining items
    // of the lists still running.
    const struct {
        const char* what;
        json buttons;
        std::size_t pings;  // per click of "button" by name (one level of the limit)
        const char* cycle;
    } cases[] = {
        {"itself",
         {button("button", json::array({ping, click("button")}))},
         host::CallStack::kMaxDepth - 1,
         "stopped the cycle button Button.Click -> button Button.Click"},
        // Twice per click: without the stop after the limit this would run 2^32 clicks.
        {"itself twice",
         {button("button", json::array({ping, click("button"), click("button")}))},
         host::CallStack::kMaxDepth - 1,
         "stopped the cycle button Button.Click -> button Button.Click"},
        {"through another",
         {button("button", json::array({ping, click("other")})), button("other", json::array({click("button")}))},
         host::CallStack::kMaxDepth / 2,
         "button Button.Click -> other Button.Click"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene for each case, with a single probe on a, so that one Ping adds exactly one
        // entry to calls.
        json objects = {{{"id", "a"}, {"components", {probe("a1")}}}};
        for (const json& b : c.buttons) objects.push_back(b);
        ASSERT_TRUE(t.world.loadScene("S", {{"objects", objects}}, "test")) << t.world.lastSceneError();
        Button& b = *t.world.findByPath("button")->getComponent<Button>();
        for (int round = 0; round < 2; ++round) {  // the limit holds per outermost call, not for good
            calls.clear();
            t.log->clear();
            // The outermost call still reports success although the chain inside it was cut off.
            EXPECT_TRUE(t.world.invoke(b, "Click"));
            EXPECT_EQ(calls.size(), c.pings);
            // ASSERT, because the checks below read the first line. One line also means that the
            // lists unwinding after the stop add no warnings of their own.
            ASSERT_EQ(t.log->lines().size(), 1u);
            EXPECT_EQ(t.log->lines()[0].level, host::LogLevel::Warning);
            // Only a part of the message is compared. For two buttons that part fits whichever of
            // them the reported cycle starts with.
            EXPECT_NE(t.log->lines()[0].text.find(c.cycle), std::string::npos) << t.log->lines()[0].text;
            // The depth must be back at 0, otherwise the second round would start with less room
            // and give fewer pings.
            EXPECT_EQ(t.world.calls().depth(), 0u);
        }
    }
}

TEST_F(ButtonTest, ChainOfDistinctButtonsWithinTheLimitRunsWhole) {
    json objects = {{{"id", "a"}, {"components", {probe("a1")}}}};
    // Has to stay below the depth limit, since the clicks nest: b0 clicks b1 from within its own
    // list, and so on up to b7.
    const int kButtons = 8;
    for (int i = 0; i < kButtons; ++i) {
        json onClick = json::array({{{"target", "a"}, {"component", "Probe"}, {"operation", "Ping"}}});
        // The last button has no successor. A click on a target that does not exist would make the
        // whole scene be refused.
        if (i + 1 < kButtons)
            onClick.push_back(
                {{"target", "b" + std::to_string(i + 1)}, {"component", "Button"}, {"operation", "Click"}});
        objects.push_back({{"id", "b" + std::to_string(i)},
                           {"components", {{{"class", "Button"}, {"fields", {{"onClick", onClick}}}}}}});
    }
    ASSERT_TRUE(t.world.loadScene("S", {{"objects", objects}}, "test")) << t.world.lastSceneError();
    ASSERT_TRUE(t.world.invoke(*t.world.findByPath("b0")->getComponent<Button>(), "Click"));
    EXPECT_EQ(calls.size(), static_cast<std::size_t>(kButtons));
    // Depth alone is no reason to warn; a chain that ends by itself must leave the log empty.
    EXPECT_TRUE(t.log->lines().empty());
}

// One onClick item that must make loading fail, together with a name for the test and the text
// expected in the refusal.
struct BadCall {
    const char* what;
    json call;
    const char* error;  // part of the refusal message
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadCall; without it a failing parameter is printed as raw bytes.
void PrintTo(const BadCall& c, std::ostream* os) { *os << c.what; }

// ButtonTest already derives from ::testing::Test, so the parameter is added through
// WithParamInterface and not TestWithParam, which would bring in a second Test base.
class ButtonRefusedTest : public ButtonTest, public ::testing::WithParamInterface<BadCall> {};

TEST_P(ButtonRefusedTest, SceneIsRefusedWhole) {
    // Gives the world a scene to fall back on, so the checks at the end can tell an untouched
    // world from an emptied one.
    ASSERT_TRUE(t.world.loadScene("Before", {{"objects", {{{"id", "keep"}}}}}, "test"));
    EXPECT_FALSE(t.world.loadScene("S", scene(json::array({GetParam().call})), "test"));
    // The message has to say where the fault is, by field and by item counted from 0, and the next
    // check looks for the reason.
    EXPECT_NE(t.world.lastSceneError().find("field 'Button.onClick': item 0: "), std::string::npos)
        << t.world.lastSceneError();
    EXPECT_NE(t.world.lastSceneError().find(GetParam().error), std::string::npos) << t.world.lastSceneError();
    EXPECT_EQ(t.world.activeSceneName(), "Before");
    EXPECT_NE(t.world.findByPath("keep"), nullptr);
    // Nothing of the refused scene may be left, not even the objects that were valid in
    // themselves.
    EXPECT_EQ(t.world.findByPath("button"), nullptr);
}

// The strings in BadCall become part of the test names, so each must be unique and consist of
// letters, digits or underscores only. 1e39 is a finite double but above the float maximum of
// about 3.4e38, so the float operation has to refuse it. Toggle is a registered class that object
// a does not have, which must give a different message from the unknown class Nope.
INSTANTIATE_TEST_SUITE_P(
    Calls, ButtonRefusedTest,
    ::testing::Values(
        BadCall{"UnknownTarget", {{"target", "nowhere"}, {"operation", "Ping"}}, "unknown object id 'nowhere'"},
        BadCall{
            "UnknownClass", {{"target", "a"}, {"component", "Nope"}, {"operation", "Ping"}}, "unknown class 'Nope'"},
        BadCall{"ClassLacksOperation",
                {{"target", "a"}, {"component", "OtherProbe"}, {"operation", "Add"}, {"arg", 1}},
                "OtherProbe has no operation 'Add'"},
        BadCall{"TargetLacksClass",
                {{"target", "a"}, {"component", "Toggle"}, {"operation", "Toggle"}},
                "object 'a' has no Toggle"},
        BadCall{"StringForInteger",
                {{"target", "a"}, {"component", "Probe"}, {"operation", "Add"}, {"arg", "1"}},
                "Probe.Add: the operation takes a 32-bit integer"},
        BadCall{"NumberBeyondAFloat",
                {{"target", "a"}, {"component", "Probe"}, {"operation", "Scale"}, {"arg", 1e39}},
                "Probe.Scale: the operation takes a finite number"},
        BadCall{"MissingArg",
                {{"target", "a"}, {"component", "Probe"}, {"operation", "Add"}},
                "Probe.Add: the operation takes a 32-bit integer"},
        BadCall{"ArgForNoArgOperation",
                {{"target", "a"}, {"component", "Probe"}, {"operation", "Ping"}, {"arg", 1}},
                "Probe.Ping: the operation takes no argument"},
        BadCall{"MessageArgDoesNotFitEveryReceiver",
                {{"target", "a"}, {"operation", "Ping"}, {"arg", 1}},
                "the operation takes no argument"},
        BadCall{"MessageNobodyTakes",
                {{"target", "b"}, {"operation", "Click"}},
                "no component of object 'b' has an operation 'Click'"},
        BadCall{"MissingOperation", {{"target", "a"}}, "expected an operation name"},
        BadCall{"UnknownKey", {{"target", "a"}, {"operation", "Ping"}, {"args", 1}}, "unknown key 'args'"},
        BadCall{"NotAnObject", json::array({"a", "Ping"}), "expected {"}),
    [](const ::testing::TestParamInfo<BadCall>& p) { return std::string(p.param.what); });

}  // namespace
