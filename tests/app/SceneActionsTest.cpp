/*
 * Exercises the operations of SceneActions, mostly the way scene data reaches them: as an
 * operation name plus one text argument. Each test works in a TestWorld holding one SceneActions
 * component, sends it good and malformed arguments, and then looks at the preferences, globals,
 * objects or scene that should have changed. A refusal shows up as a single log line and not as a
 * failed call, so the tables pair each argument with its exact warning and clear the log before
 * every row. Rows run in order against the same world, so later rows depend on the values left by
 * earlier ones.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "app/GameComponents.h"
#include "app/SceneActions.h"
#include "platform/core/World.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Toggle.h"
#include "tests/support/TestWorld.h"

namespace {

// Builds a new world for each test and puts the component on an object that is itself called
// SceneActions, which is the path the nested Invoke texts use to reach it again.
class SceneActionsTest : public ::testing::Test {
protected:
    SceneActionsTest() {
        registerAllComponents(t.world.types());
        actions = &t.world.createObject("SceneActions").addComponent<SceneActions>();
    }
    // Declared before actions, which points to a component inside this world and is of use only
    // while the world exists.
    testing_support::TestWorld t;
    SceneActions* actions = nullptr;
};

// The text is split at the first equals sign, so "Note=a=b" stores "a=b" under Note. An empty key
// is refused as a malformed pair, while an empty value gets as far as the number check and is
// refused there.
TEST_F(SceneActionsTest, WritesValuesThatParseAndWarnsOtherwise) {
    struct Case {
        const char* op;
        const char* arg;
        const char* warning;  // "" when the write must happen
    };
    const Case cases[] = {
        {"SetPrefInt", "LEVEL=3", ""},
        {"SetPrefInt", "BANDERA=-1", ""},
        {"SetPrefInt", "LEVEL", "SceneActions.SetPrefInt: expected KEY=VALUE, got 'LEVEL'"},
        {"SetPrefInt", "=3", "SceneActions.SetPrefInt: expected KEY=VALUE, got '=3'"},
        {"SetPrefInt", "LEVEL=3x", "SceneActions.SetPrefInt: '3x' is not a 32-bit integer"},
        {"SetPrefInt", "LEVEL=", "SceneActions.SetPrefInt: '' is not a 32-bit integer"},
        {"SetPrefString", "CountryCode=DE", ""},
        {"SetPrefString", "Note=a=b", ""},
        {"SetGlobalInt", "Global_Year=2010", ""},
        {"SetGlobalInt", "Global_Year=20.5", "SceneActions.SetGlobalInt: '20.5' is not a 32-bit integer"},
        {"SetGlobalFloat", "Health=42.5", ""},
        {"SetGlobalFloat", "Health=full", "SceneActions.SetGlobalFloat: 'full' is not a number"},
    };
    for (const Case& c : cases) {
        t.log->clear();
        // invoke reports that the operation was found and called, so it is true even for a refused
        // argument; the refusal itself is visible only in the log.
        ASSERT_TRUE(t.world.invoke(*actions, c.op, std::string(c.arg)));
        if (*c.warning == '\0') {
            EXPECT_TRUE(t.log->lines().empty()) << c.op << " " << c.arg;
        } else {
            EXPECT_EQ(t.log->texts(), std::vector<std::string>{c.warning});
        }
    }
    // LEVEL was set to 3 by the first row, and the later rows "LEVEL", "LEVEL=3x" and "LEVEL="
    // must not have replaced it with 0 or with a partly read number.
    EXPECT_EQ(t.world.prefs().getInt("LEVEL"), 3) << "refused writes leave the earlier value";
    EXPECT_EQ(t.world.prefs().getInt("BANDERA"), -1);
    EXPECT_EQ(t.world.prefs().getString("CountryCode"), "DE");
    EXPECT_EQ(t.world.prefs().getString("Note"), "a=b");
    EXPECT_EQ(t.world.globals().getInt("Global_Year"), 2010);
    EXPECT_EQ(t.world.globals().getFloat("Health"), 42.5f);
}

TEST_F(SceneActionsTest, SetGlobalIntFromFieldTakesTheTypedNumber) {
    host::GameObject& form = t.world.createObject("Form");
    auto& year = t.world.createObject("BirthYear", &form).addComponent<host::InputField>();
    // Label exists but has no input field, so its row tells an object of the wrong kind from a
    // path that leads nowhere; both end in the same warning.
    t.world.createObject("Label", &form);
    const struct {
        const char* typed;
        const char* arg;
        // Stays at 2010 through all the refused rows, because each must keep the number stored by
        // the first one. The last row then stores -5, showing that the operation still writes
        // after the refusals and that negative numbers pass.
        int expected;  // Global_Year afterwards
        const char* warning;
    } cases[] = {
        {"2010", "Global_Year=Form/BirthYear", 2010, ""},
        {"", "Global_Year=Form/BirthYear", 2010,
         "SceneActions.SetGlobalIntFromField: '' in 'Form/BirthYear' is not a 32-bit integer"},
        {"20x", "Global_Year=Form/BirthYear", 2010,
         "SceneActions.SetGlobalIntFromField: '20x' in 'Form/BirthYear' is not a 32-bit integer"},
        {"1999", "Global_Year=Form/Label", 2010, "SceneActions.SetGlobalIntFromField: no input field at 'Form/Label'"},
        {"1999", "Global_Year=Form/Nothing", 2010,
         "SceneActions.SetGlobalIntFromField: no input field at 'Form/Nothing'"},
        {"1999", "Form/BirthYear", 2010,
         "SceneActions.SetGlobalIntFromField: expected KEY=VALUE, got 'Form/BirthYear'"},
        {"-5", "Global_Year=Form/BirthYear", -5, ""},
    };
    for (const auto& c : cases) {
        t.log->clear();
        // The text is set for every row, even where the argument points elsewhere, so a wrong
        // lookup that still read this field would store 1999 and be noticed.
        year.setText(c.typed);
        ASSERT_TRUE(t.world.invoke(*actions, "SetGlobalIntFromField", std::string(c.arg)));
        EXPECT_EQ(t.world.globals().getInt("Global_Year"), c.expected) << c.typed << " " << c.arg;
        if (*c.warning == '\0') {
            EXPECT_TRUE(t.log->lines().empty()) << c.typed << " " << c.arg;
        } else {
            EXPECT_EQ(t.log->texts(), std::vector<std::string>{c.warning});
        }
    }
}

TEST_F(SceneActionsTest, SetActiveReachesInactiveObjectsAndWarnsOtherwise) {
    host::GameObject& rig = t.world.createObject("Rig");
    host::GameObject& camera = t.world.createObject("Camera", &rig);
    // The parent starts out inactive, so the first row passes only if the path lookup also finds
    // objects that are switched off.
    rig.setActive(false);
    const struct {
        const char* arg;
        // The refused rows follow "Rig=false" and expect false, so a bad argument that switched
        // the object on would fail here. The last row switches it on again for the checks after
        // the loop.
        bool rigActive;  // afterwards
        const char* warning;
    } cases[] = {
        {"Rig=true", true, ""},
        {"Rig=false", false, ""},
        {"Rig=yes", false, "SceneActions.SetActive: expected true or false, got 'yes'"},
        {"Rig", false, "SceneActions.SetActive: expected KEY=VALUE, got 'Rig'"},
        {"Rog=true", false, "SceneActions.SetActive: no object at 'Rog' (did you mean Rig?)"},
        {"Rig=true", true, ""},
    };
    for (const auto& c : cases) {
        t.log->clear();
        ASSERT_TRUE(t.world.invoke(*actions, "SetActive", std::string(c.arg)));
        EXPECT_EQ(rig.activeSelf(), c.rigActive) << c.arg;
        if (*c.warning == '\0') {
            EXPECT_TRUE(t.log->lines().empty()) << c.arg;
        } else {
            EXPECT_EQ(t.log->texts(), std::vector<std::string>{c.warning});
        }
    }
    EXPECT_TRUE(camera.activeInHierarchy()) << "a child comes in with its parent";
    // A path can name a child: this switches off the camera alone, and the parent has to stay
    // active.
    ASSERT_TRUE(t.world.invoke(*actions, "SetActive", std::string("Rig/Camera=false")));
    EXPECT_FALSE(camera.activeInHierarchy());
    EXPECT_TRUE(rig.activeInHierarchy());
}

TEST_F(SceneActionsTest, LoadSceneWaitsForTheEndOfTheFrame) {
    // The nested braces build {"objects": [{"id": "marker"}]}, a scene with one object whose id is
    // also its path.
    t.world.scenes().add("Next", nlohmann::json{{"objects", {{{"id", "marker"}}}}});
    actions->LoadScene("Next");
    // The call only notes the request. The object must still be missing here and appear once a
    // frame has run, so code that runs after LoadScene in the same frame still sees the old scene.
    EXPECT_EQ(t.world.findByPath("marker"), nullptr);
    t.frames(1);
    EXPECT_NE(t.world.findByPath("marker"), nullptr);
    EXPECT_EQ(t.world.activeSceneName(), "Next");
}

TEST_F(SceneActionsTest, InvokeCallsTheOperationOfTheComponentAtThePath) {
    host::GameObject& panel = t.world.createObject("Panel");
    auto& toggle = t.world.createObject("Box", &panel).addComponent<host::Toggle>();
    // The words are the path, the class and the operation, so the first Toggle names the component
    // and the second the operation to call on it.
    actions->Invoke("Panel/Box Toggle Toggle");
    EXPECT_TRUE(toggle.isOn());
    actions->Invoke("SceneActions SceneActions SetPrefInt LEVEL=5");
    EXPECT_EQ(t.world.prefs().getInt("LEVEL"), 5) << "the argument is the rest of the text";

    // The rows fail at successive steps: too few words, no such object, no such component, no such
    // operation, and an argument the operation does not take.
    const struct {
        const char* call;
        const char* warning;
    } bad[] = {
        {"Panel/Box Toggle", "SceneActions.Invoke: expected PATH CLASS OPERATION [ARG], got 'Panel/Box Toggle'"},
        {"Panel/Lid Toggle Toggle", "SceneActions.Invoke: no object at 'Panel/Lid'"},
        {"Panel Toggle Toggle", "SceneActions.Invoke: 'Panel' has no component Toggle"},
        {"Panel/Box Toggle Flip", "SceneActions.Invoke: Toggle has no operation 'Flip'"},
        {"Panel/Box Toggle Toggle now", "SceneActions.Invoke: Toggle.Toggle: the operation takes no argument"},
    };
    for (const auto& b : bad) {
        t.log->clear();
        actions->Invoke(b.call);
        EXPECT_EQ(t.log->texts(), std::vector<std::string>{b.warning});
    }
    // The last bad row names a real operation and differs only by its extra argument, so a refusal
    // that came after the call would have switched the toggle off.
    EXPECT_TRUE(toggle.isOn()) << "no refused call flipped it";
}

TEST_F(SceneActionsTest, NestedInvokeRunsWithinTheDepthLimitAndStopsBeyondIt) {
    // Puts the given number of Invoke prefixes in front of a call. Each Invoke takes off its three
    // words and hands the rest on, so three levels end in a plain SetPrefInt.
    auto nested = [](int levels, const std::string& call) {
        std::string text;
        for (int i = 0; i < levels; ++i) text += "SceneActions SceneActions Invoke ";
        return text + call;
    };
    actions->Invoke(nested(3, "SceneActions SceneActions SetPrefInt LEVEL=7"));
    EXPECT_EQ(t.world.prefs().getInt("LEVEL"), 7);
    EXPECT_TRUE(t.log->lines().empty());

    // Each level once copied the rest of the text: ten thousand levels took gigabytes.
    actions->Invoke(nested(10000, "SceneActions SceneActions SetPrefInt LEVEL=8"));
    EXPECT_EQ(t.world.prefs().getInt("LEVEL"), 7) << "the innermost call is never reached";
    // One warning for the whole chain: the levels that unwind after the stop must not add their
    // own.
    ASSERT_EQ(t.log->lines().size(), 1u);
    EXPECT_NE(t.log->lines()[0].text.find("Calls by name nested deeper than 32, stopped the cycle SceneActions "
                                          "SceneActions.Invoke -> SceneActions SceneActions.Invoke"),
              std::string::npos)
        << t.log->lines()[0].text;
    // Every level has to be counted out again after the stop, or later calls would begin with part
    // of the limit used up.
    EXPECT_EQ(t.world.calls().depth(), 0u);
}

}  // namespace
