/*
 * Tests how InputNavigator moves the UI selection when one of its keys is pressed. The fixture
 * builds a scene from JSON with a short chain of controls, runs a frame so that the event system
 * makes its first selection, and keeps pointers to the objects. Tests then change the selection if
 * needed, press keys for one frame and read the selected object, the focus of the text field and
 * the log. Log counts after repeated presses show that a lasting problem is reported once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "gameplay/GameplayComponents.h"
#include "gameplay/InputNavigator.h"
#include "platform/ui/BaseEventData.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UiNavigation.h"
#include "tests/support/TestWorld.h"

namespace {

using host::GameObject;
using host::KeyCode;
using testing_support::TestWorld;

/// Name -> Mail (a text field) -> Ok -> nothing below; the first-selected object is Name.
/// `navigator` holds the InputNavigator's fields ("" leaves them at their defaults).
nlohmann::json uiScene(const std::string& navigatorFields) {
    // The argument is spliced in as bare JSON members without outer braces: "NavigationKeys": []
    // ends up as "fields": {"NavigationKeys": []} next to the class. Malformed text makes parse
    // throw.
    return nlohmann::json::parse(R"({"objects": [
      {"id": "es", "name": "EventSystem", "components": [{"class": "EventSystem",
          "fields": {"firstSelectedGameObject": {"ref": "name"}}}]},
      {"id": "name", "name": "Name", "components": [{"class": "Selectable", "fields": {"selectOnDown": {"ref": "mail"}}}]},
      {"id": "mail", "name": "Mail", "components": [{"class": "InputField", "fields": {"selectOnDown": {"ref": "ok"}}}]},
      {"id": "ok", "name": "Ok", "components": [{"class": "Selectable"}]},
      {"id": "label", "name": "Label"},
      {"id": "nav", "name": "Navigator", "components": [{"class": "InputNavigator"
          )" + (navigatorFields.empty() ? std::string() : ", \"fields\": {" + navigatorFields + "}") +
                                 R"(}]}]})");
}

class InputNavigatorTest : public ::testing::Test {
protected:
    // Called by the tests themselves and not from SetUp, because the navigator's fields differ
    // between them. Both registrations come before loadScene, which looks components up by class
    // name.
    void load(const std::string& navigatorFields = "") {
        host::registerUiNavigation(t.world.types());
        registerGameplayComponents(t.world.types());
        ASSERT_TRUE(t.world.loadScene("ui", uiScene(navigatorFields), "ui")) << t.world.lastSceneError();
        system = host::EventSystem::current(t.world);
        name = t.world.findByPath("Name");
        mail = t.world.findByPath("Mail");
        ok = t.world.findByPath("Ok");
        field = mail->getComponent<host::InputField>();
        navigator = t.world.findByPath("Navigator")->getComponent<InputNavigator>();
        t.frames(1);  // start hooks: the event system selects Name
        ASSERT_EQ(selected(), name);
    }
    GameObject* selected() const { return system->currentSelectedGameObject(); }
    void select(GameObject* o) { system->setSelectedGameObject(o, host::BaseEventData(*system)); }
    // Queues all keys before the single frame, so several keys count as pressed in the same frame.
    void press(std::initializer_list<KeyCode> keys) {
        for (KeyCode k : keys) t.world.input().pressKey(k);
        t.frames(1);
    }

    TestWorld t;
    // These pointers refer to objects owned by the world. They are null until load() has run, and
    // one whose object a test destroys must not be used afterwards.
    host::EventSystem* system = nullptr;
    GameObject* name = nullptr;
    GameObject* mail = nullptr;
    GameObject* ok = nullptr;
    host::InputField* field = nullptr;
    InputNavigator* navigator = nullptr;
};

TEST_F(InputNavigatorTest, DefaultKeyIsTab) {
    load();
    EXPECT_EQ(navigator->NavigationKeys, std::vector<KeyCode>{KeyCode::Tab});
}

TEST_F(InputNavigatorTest, TabOntoATextFieldSelectsAndFocusesItInTheSameFrame) {
    load();
    EXPECT_FALSE(field->isFocused());
    press({KeyCode::Tab});
    EXPECT_EQ(selected(), mail);
    EXPECT_TRUE(field->isFocused());
}

TEST_F(InputNavigatorTest, TabWithoutAControlBelowGoesToTheFirstSelectedObject) {
    load();
    // Ok has no selectOnDown, so there is no control below to move to.
    select(ok);
    press({KeyCode::Tab});
    EXPECT_EQ(selected(), name);
}

TEST_F(InputNavigatorTest, TabWalksDownAndWrapsToTheFirstSelected) {
    load();
    // Starts from Name: Mail, then Ok, then back to Name because nothing lies below Ok, then Mail
    // again. The field therefore has to gain focus on the first and fourth press and be without it
    // on the other two.
    const std::vector<GameObject*> expected{mail, ok, name, mail};
    for (GameObject* next : expected) {
        press({KeyCode::Tab});
        EXPECT_EQ(selected(), next);
        EXPECT_EQ(field->isFocused(), next == mail) << "leaving the field ends typing";
    }
}

TEST_F(InputNavigatorTest, HoldingTheKeyMovesOnce) {
    load();
    press({KeyCode::Tab});
    // No new press in these ten frames. Reacting to a held key would carry the selection on past
    // Mail.
    t.frames(10);
    EXPECT_EQ(selected(), mail);
}

struct KeyCase {
    const char* name;
    const char* fields;
    std::vector<KeyCode> pressed;
    const char* expected;  // object selected afterwards
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// Uses WithParamInterface because the fixture already derives from ::testing::Test; TestWithParam
// would bring in a second copy of that base.
class InputNavigatorKeysTest : public InputNavigatorTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(InputNavigatorKeysTest, OnlyNavigationKeysMoveTheFocusOncePerFrame) {
    const KeyCase& c = GetParam();
    load(c.fields);
    for (KeyCode k : c.pressed) t.world.input().pressKey(k);
    t.frames(1);
    EXPECT_EQ(selected()->name(), c.expected);
    // A key that is ignored must not leave a warning either.
    EXPECT_TRUE(t.log->lines().empty());
}

// Two navigation keys in one frame move one step, to Mail and not on to Ok. A given list replaces
// the default, so Tab does nothing when the list lacks it or is empty. Keys may also be given as
// numbers: 274 matches DownArrow.
INSTANTIATE_TEST_SUITE_P(
    Keys, InputNavigatorKeysTest,
    ::testing::Values(KeyCase{"KeyNotInTheList", "", {KeyCode::Return}, "Name"},
                      KeyCase{"EmptyList", R"("NavigationKeys": [])", {KeyCode::Tab}, "Name"},
                      KeyCase{"TabWithAnotherKey", "", {KeyCode::A, KeyCode::Tab}, "Mail"},
                      KeyCase{"TwoNavigationKeysInOneFrame",
                              R"("NavigationKeys": ["Tab", "Return"])",
                              {KeyCode::Tab, KeyCode::Return},
                              "Mail"},
                      KeyCase{
                          "SecondEntryOfTheList", R"("NavigationKeys": ["Tab", 274])", {KeyCode::DownArrow}, "Mail"},
                      KeyCase{"ListWithoutTab", R"("NavigationKeys": ["Return"])", {KeyCode::Tab}, "Name"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(InputNavigatorTest, NothingSelectedWarnsOnce) {
    load();
    select(nullptr);
    // Two presses are needed to tell one warning in all from one warning per press.
    press({KeyCode::Tab});
    press({KeyCode::Tab});
    EXPECT_EQ(selected(), nullptr);
    EXPECT_EQ(t.log->lines().size(), 1u);
}

TEST_F(InputNavigatorTest, SelectionWithoutASelectableWarnsOnce) {
    load();
    // Label has no components, so the selection is valid but offers nothing to navigate from.
    GameObject* label = t.world.findByPath("Label");
    select(label);
    press({KeyCode::Tab});
    press({KeyCode::Tab});
    EXPECT_EQ(selected(), label);
    EXPECT_EQ(t.log->lines().size(), 1u);
}

TEST_F(InputNavigatorTest, KeepsTheSystemOfItsStart) {
    load();
    // Created before the old system goes, so a live event system is available all the time and the
    // navigator could switch to it if it looked again.
    auto& later = t.world.createObject("Later").addComponent<host::EventSystem>();
    t.world.destroy(system->gameObject());
    t.frames(1);
    // The fixture's select() can't be used here, since it goes through the destroyed system.
    later.setSelectedGameObject(ok, host::BaseEventData(later));
    press({KeyCode::Tab});
    press({KeyCode::Tab});
    EXPECT_EQ(later.currentSelectedGameObject(), ok) << "the new system is not followed";
    EXPECT_EQ(t.log->lines().size(), 1u);
}

TEST(InputNavigatorStartTest, NoEventSystemWarnsOnce) {
    TestWorld t;
    t.world.createObject("Navigator").addComponent<InputNavigator>();
    for (int i = 0; i < 3; ++i) {
        t.world.input().pressKey(KeyCode::Tab);
        t.frames(1);
    }
    EXPECT_EQ(t.log->lines().size(), 1u);
}

}  // namespace
