/*
 * Checks how the event system, the selectable controls and the text field agree on what is
 * selected and what is focused. The fixture loads one small JSON scene into a fresh world for each
 * test and keeps pointers to its objects. Many of the tests then run one frame, since the initial
 * selection is made there and not by loading. Selection changes go through the system, which
 * informs the controls, while clicks are handed straight to the field. The last two tests build
 * their own worlds in code instead.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/ui/BaseEventData.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiNavigation.h"
#include "tests/support/TestWorld.h"

namespace {

using host::BaseEventData;
using host::EventSystem;
using host::GameObject;
using host::InputField;
using host::PointerEventData;
using host::Selectable;
using testing_support::TestWorld;

// The selectOnDown references form a chain from name to mail to ok, and ok has none, so the chain
// ends in null. The reference to mail gives no component, while the one to ok names Selectable, so
// both ways of writing a link are exercised.
const char* kScene = R"({"objects": [
  {"id": "es", "name": "EventSystem", "components": [{"class": "EventSystem",
      "fields": {"firstSelectedGameObject": {"ref": "name"}}}]},
  {"id": "name", "name": "Name", "components": [{"class": "Selectable",
      "fields": {"selectOnDown": {"ref": "mail"}}}]},
  {"id": "mail", "name": "Mail", "components": [{"class": "InputField",
      "fields": {"text": "a@b", "selectOnDown": {"ref": "ok", "component": "Selectable"}}}]},
  {"id": "ok", "name": "Ok", "components": [{"class": "Selectable"}]},
  {"id": "bar", "name": "Bar", "components": [{"class": "Image",
      "fields": {"sizeDelta": [300, 40], "anchorMin": [0, 0.5]}}]}
]})";

class UiSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The scene names its component classes as strings, so the types are registered before it
        // is loaded.
        host::registerUiNavigation(t.world.types());
        ASSERT_TRUE(t.world.loadScene("ui", nlohmann::json::parse(kScene), "ui")) << t.world.lastSceneError();
        system = EventSystem::current(t.world);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use system
        // without checking it.
        ASSERT_NE(system, nullptr);
        name = t.world.findByPath("Name");
        mail = t.world.findByPath("Mail");
        ok = t.world.findByPath("Ok");
        field = mail->getComponent<InputField>();
    }

    // The pointers below do not own anything; they point into this world, so a test that destroys
    // an object must not follow its pointer afterwards.
    TestWorld t;
    EventSystem* system = nullptr;
    GameObject* name = nullptr;
    GameObject* mail = nullptr;
    GameObject* ok = nullptr;
    InputField* field = nullptr;
};

TEST_F(UiSceneTest, SceneFieldsAreRead) {
    EXPECT_EQ(system->firstSelectedGameObject(), name);
    // The link holds only the object's id, yet it finds the InputField, which counts as a
    // Selectable here.
    EXPECT_EQ(name->getComponent<Selectable>()->findSelectableOnDown(), field);
    EXPECT_EQ(field->findSelectableOnDown(), ok->getComponent<Selectable>());
    EXPECT_EQ(field->text(), "a@b");
    EXPECT_EQ(ok->getComponent<Selectable>()->findSelectableOnDown(), nullptr);
    const auto* bar = t.world.findByPath("Bar")->getComponent<host::Image>();
    EXPECT_EQ(bar->sizeDelta(), host::Vec2(300.0f, 40.0f));
    EXPECT_EQ(bar->anchorMin, host::Vec2(0.0f, 0.5f));
}

TEST_F(UiSceneTest, StartSelectsTheFirstSelectedObject) {
    // Loading alone selects nothing; the first frame applies firstSelectedGameObject.
    EXPECT_EQ(system->currentSelectedGameObject(), nullptr);
    t.frames(1);
    EXPECT_EQ(system->currentSelectedGameObject(), name);
    EXPECT_TRUE(name->getComponent<Selectable>()->isSelected());
}

TEST_F(UiSceneTest, SelectingMovesTheSelectionAndTellsBothControls) {
    t.frames(1);
    system->setSelectedGameObject(ok, BaseEventData(*system));
    EXPECT_EQ(system->currentSelectedGameObject(), ok);
    EXPECT_FALSE(name->getComponent<Selectable>()->isSelected());
    EXPECT_TRUE(ok->getComponent<Selectable>()->isSelected());
    // Null is a valid target: it clears the selection, and the control that had it is still told.
    system->setSelectedGameObject(nullptr, BaseEventData(*system));
    EXPECT_EQ(system->currentSelectedGameObject(), nullptr);
    EXPECT_FALSE(ok->getComponent<Selectable>()->isSelected());
}

TEST_F(UiSceneTest, DestroyedSelectionReadsAsNothing) {
    t.frames(1);
    t.world.destroy(*name);
    // No frame runs after the destroy, so both getters must stop reporting the object at once. One
    // destroy covers both, because name is the first selected object and the current one.
    EXPECT_EQ(system->currentSelectedGameObject(), nullptr);
    EXPECT_EQ(system->firstSelectedGameObject(), nullptr);
}

TEST_F(UiSceneTest, LeftClickFocusesTheFieldAndDeselectingUnfocusesIt) {
    t.frames(1);
    PointerEventData right(*system);
    right.button = PointerEventData::InputButton::Right;
    field->onPointerClick(right);
    EXPECT_FALSE(field->isFocused());

    // No button is set because a new PointerEventData starts with Left.
    PointerEventData left(*system);
    field->onPointerClick(left);
    EXPECT_TRUE(field->isFocused());
    // Selecting the field's own object must not drop the focus; moving the selection on to ok
    // does.
    system->setSelectedGameObject(mail, BaseEventData(*system));
    EXPECT_TRUE(field->isFocused()) << "being selected keeps it active";
    system->setSelectedGameObject(ok, BaseEventData(*system));
    EXPECT_FALSE(field->isFocused());
}

TEST_F(UiSceneTest, InactiveFieldDoesNotFocus) {
    mail->setActive(false);
    PointerEventData left(*system);
    // The handler is called directly, with no event routing in between, so the field itself has to
    // turn the click down.
    field->onPointerClick(left);
    EXPECT_FALSE(field->isFocused());
}

TEST_F(UiSceneTest, EventDataIsBoundToItsSystem) {
    t.frames(1);
    const PointerEventData data(*system);
    EXPECT_EQ(data.currentEventSystem(), system);
    EXPECT_EQ(data.button, PointerEventData::InputButton::Left);
    // The selected object is name because the frame above made the initial selection.
    EXPECT_EQ(data.selectedObject(), name);
}

/// Tries to move the selection again from inside its select handler.
class Greedy : public Selectable {
public:
    host::Ref<GameObject> elsewhere;
    void onSelect(const BaseEventData& data) override {
        // The base handler runs first, so the control has handled its own selection before the
        // nested request is made.
        Selectable::onSelect(data);
        if (elsewhere) data.currentEventSystem()->setSelectedGameObject(elsewhere.get(), data);
    }
};

TEST(EventSystemTest, SelectionFromInsideASelectHandlerIsRefused) {
    TestWorld t;
    auto& system = t.world.createObject("es").addComponent<EventSystem>();
    auto& greedy = t.world.createObject("greedy").addComponent<Greedy>();
    GameObject& other = t.world.createObject("other");
    greedy.elsewhere = &other;
    // This call selects greedy, whose handler asks for other while the call is still running. The
    // nested request is dropped, so greedy stays selected, and one line is logged.
    system.setSelectedGameObject(&greedy.gameObject(), BaseEventData(system));
    EXPECT_EQ(system.currentSelectedGameObject(), &greedy.gameObject());
    EXPECT_EQ(t.log->lines().size(), 1u);
}

TEST(EventSystemTest, CurrentIsTheEnabledOneOnAnActiveObject) {
    TestWorld t;
    EXPECT_EQ(EventSystem::current(t.world), nullptr);
    // The inactive system is created first, so a lookup that simply took the first one would
    // return it and fail here.
    auto& off = t.world.createObject("off", nullptr, false).addComponent<EventSystem>();
    auto& on = t.world.createObject("on").addComponent<EventSystem>();
    EXPECT_EQ(EventSystem::current(t.world), &on);
    (void)off;
}

}  // namespace
