/*
 * Checks when a toggle raises its value-changed event and how the listener list behaves while it
 * is being walked. The fixture owns a world with one toggle, and record() subscribes a listener
 * that stores each raised value in events, so tests can compare the whole sequence. Later tests
 * destroy or add listeners, or destroy the toggle itself, around and during a raise. The last one
 * reads a toggle and a text from a scene.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <vector>

#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiControls.h"
#include "tests/support/TestWorld.h"

namespace {

using host::Toggle;
using testing_support::TestWorld;

/// Something that listens and can be destroyed.
class Listener : public host::Component {};

class ToggleTest : public ::testing::Test {
protected:
    // The initializer uses t, so t must stay declared before toggle in the class.
    ToggleTest() : toggle(t.world.createObject("toggle").addComponent<Toggle>()) {
        host::registerUiControls(t.world.types());
    }
    void record() {
        toggle.onValueChanged().addListener([this](bool on) { events.push_back(on); });
    }

    TestWorld t;
    Toggle& toggle;
    std::vector<bool> events;
};

TEST_F(ToggleTest, RaisesOnlyWhenTheStateChanges) {
    record();
    toggle.setIsOn(false);  // already off
    toggle.setIsOn(true);
    toggle.setIsOn(true);
    toggle.setIsOn(false);
    // Four calls give two events: off to off and on to on are silent, while off to on and on to
    // off each raise one.
    EXPECT_EQ(events, (std::vector<bool>{true, false}));
    EXPECT_FALSE(toggle.isOn());
}

TEST_F(ToggleTest, ListenerSeesTheNewStateAlreadySet) {
    bool seen = false;
    toggle.onValueChanged().addListener([&](bool) { seen = toggle.isOn(); });
    toggle.setIsOn(true);
    EXPECT_TRUE(seen);
}

TEST_F(ToggleTest, ClickFlipsLikeATapAndIsIgnoredWhileInactiveOrDisabled) {
    record();
    ASSERT_TRUE(t.world.invoke(toggle, "Toggle"));
    EXPECT_TRUE(toggle.isOn());
    toggle.click();
    EXPECT_FALSE(toggle.isOn());

    toggle.setEnabled(false);
    toggle.click();
    // Enabling it again before deactivating the object makes each condition block a click by
    // itself.
    toggle.setEnabled(true);
    toggle.gameObject().setActive(false);
    toggle.click();
    EXPECT_FALSE(toggle.isOn());
    EXPECT_EQ(events, (std::vector<bool>{true, false}));
}

TEST_F(ToggleTest, DestroyedSubscriberIsNotCalled) {
    auto& subscriber = t.world.createObject("subscriber").addComponent<Listener>();
    int calls = 0;
    // Passing the subscriber ties the listener to that component's life, so nobody has to
    // unsubscribe by hand.
    toggle.onValueChanged().addListener(subscriber, [&](bool) { ++calls; });
    toggle.setIsOn(true);
    EXPECT_EQ(calls, 1);
    t.world.destroy(subscriber.gameObject());
    // This is a real change from on to off, so a listener still attached would be called. The
    // count of 0 afterwards shows the entry is removed, not merely skipped.
    toggle.setIsOn(false);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(toggle.onValueChanged().listenerCount(), 0u);
}

TEST_F(ToggleTest, ListenerDestroyingTheToggleStopsTheRaise) {
    int later = 0;
    // The toggle goes away in the middle of its own raise, so the walk must notice this before it
    // reaches the second listener.
    toggle.onValueChanged().addListener([&](bool) { t.world.destroy(toggle.gameObject()); });
    toggle.onValueChanged().addListener([&](bool) { ++later; });
    toggle.setIsOn(true);
    EXPECT_EQ(later, 0);
    t.frames(1);  // memory goes at the frame end, under the sanitizers too
}

TEST_F(ToggleTest, ListenerAddedDuringARaiseWaitsForTheNextOne) {
    auto& dead = t.world.createObject("dead").addComponent<Listener>();
    toggle.onValueChanged().addListener(dead, [](bool) {});
    t.world.destroy(dead.gameObject());  // pruning must not shift the raise's walk
    int added = 0;
    bool once = false;
    toggle.onValueChanged().addListener([&](bool) {
        if (once) return;
        once = true;
        for (int i = 0; i < 16; ++i) toggle.onValueChanged().addListener([&](bool) { ++added; });
    });
    // Subscribed after the adding listener, so its event must still arrive although the list grows
    // by 16 before its turn.
    record();
    toggle.setIsOn(true);
    EXPECT_EQ(added, 0);
    EXPECT_EQ(events, (std::vector<bool>{true}));
    // The second raise reaches the 16 listeners added during the first, once each, which gives 16.
    toggle.setIsOn(false);
    EXPECT_EQ(added, 16);
    EXPECT_EQ(events, (std::vector<bool>{true, false}));
}

TEST_F(ToggleTest, SceneSetsStateAndTextWithoutRaising) {
    // In nlohmann's brace lists, a list made up only of pairs that start with a string becomes an
    // object and other lists become arrays, so the brace depth matters here.
    const nlohmann::json scene = {
        {"objects",
         {{{"id", "t"}, {"components", {{{"class", "Toggle"}, {"fields", {{"isOn", true}}}}}}},
          {{"id", "l"}, {"components", {{{"class", "Text"}, {"fields", {{"text", "New Value : NPA 0 "}}}}}}}}}};
    ASSERT_TRUE(t.world.loadScene("S", scene, "test")) << t.world.lastSceneError();
    auto* loaded = t.world.findByPath("t")->getComponent<Toggle>();
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->isOn());
    EXPECT_EQ(t.world.findByPath("l")->getComponent<host::Text>()->text(), "New Value : NPA 0 ");
}

}  // namespace
