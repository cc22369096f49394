// The shipped level scenes, played in-process: each of their components does its job with the
// objects the scene gives it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/GameComponents.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/anim/Animator.h"
#include "platform/core/World.h"
#include "platform/gui/Gui.h"
#include "platform/gui/KeyboardLayout.h"
#include "platform/gui/TouchScreenKeyboard.h"
#include "platform/math/Math.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/render/FrameRenderer.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/PointerInput.h"
#include "platform/ui/Text.h"
#include "tests/platform/render/Picture.h"
#include "tests/support/TestWorld.h"

namespace {

// Runs each test once for every scene named at the end of the suite. SetUp loads the scene and
// keeps raw pointers to the player and its animator; they hold only while that player exists, so a
// test that removes it must look up its successor.
class LevelScene : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // Component types, resources and the scene folder are set before the load, which finds the
        // scene by its name in that folder.
        registerAllComponents(t.world.types());
        t.world.setResources(std::make_unique<host::Resources>(GAME_RESOURCE_DIR, t.world.log()));
        t.world.scenes().setDirectory(GAME_SCENE_DIR);
        ASSERT_TRUE(t.world.loadScene(GetParam())) << t.world.lastSceneError();
        // Two frames pass before a test touches anything, so the components have started and run
        // once.
        t.frames(2);
        player = t.world.findByPath("Player");
        ASSERT_NE(player, nullptr);
        animator = player->getComponent<host::Animator>();
        ASSERT_NE(animator, nullptr);
    }
    // Presses the button component directly, without a pointer, so it works wherever the button is
    // on the screen. No frame is run: a caller that waits for a later effect has to step the world
    // itself. A failed ASSERT leaves only this helper, not the calling test.
    void click(const char* path) {
        host::GameObject* object = t.world.findByPath(path);
        ASSERT_NE(object, nullptr) << path;
        ASSERT_NE(object->getComponent<host::Button>(), nullptr) << path;
        object->getComponent<host::Button>()->click();
    }
    /// No line of the run was a warning.
    void expectNoWarnings() {
        for (const auto& line : t.log->lines()) EXPECT_NE(line.level, host::LogLevel::Warning) << line.text;
    }

    testing_support::TestWorld t;
    host::GameObject* player = nullptr;
    host::Animator* animator = nullptr;
};

TEST_P(LevelScene, TheStickTurnsAndMovesThePlayerAndDrivesItsLocomotion) {
    const host::Vec3 start = player->transform().position();
    // An axis keeps its value until it is set again, so the stick stays pushed for the whole
    // second.
    t.world.input().setAxis("Vertical", 1.0f);
    t.runFor(1.0f);
    const host::Vec3 moved = player->transform().position() - start;
    EXPECT_NEAR(moved.z, 4.0f, 0.1f) << "4 units a second along the player's forward axis";
    EXPECT_NEAR(moved.x, 0.0f, 1e-3f);
    // Read while the stick is still held; once it is released the state goes back to Idle, as
    // checked further down.
    EXPECT_EQ(animator->currentStateName(), "Locomotion.WalkRun");
    // Speed is the animator's own parameter and not the pace in the world: a full stick gives
    // about 6 here while the player covers 4 units.
    EXPECT_NEAR(animator->getFloat("Speed"), 6.0f, 0.05f);

    // Forward is released first, so the next half second only turns the player: 200 degrees a
    // second for 0.5 s gives 100.
    t.world.input().setAxis("Vertical", 0.0f);
    t.world.input().setAxis("Horizontal", 1.0f);
    t.runFor(0.5f);
    EXPECT_NEAR(player->transform().localEulerAngles().y, 100.0f, 1.0f) << "200 degrees a second";
    t.world.input().setAxis("Horizontal", 0.0f);
    // The locomotion state is given a second without input to come back to Idle.
    t.runFor(1.0f);
    EXPECT_EQ(animator->currentStateName(), "Locomotion.Idle");
    expectNoWarnings();
}

TEST_P(LevelScene, SignsFaceTheCamera) {
    const host::GameObject* camera = t.world.mainCamera();
    ASSERT_NE(camera, nullptr);
    int signs = 0;
    for (host::GameObject* object : t.world.objects()) {
        // rfind with position 0 can match only at the start, so this keeps the names that begin
        // with "Sign".
        if (object->name().rfind("Sign", 0) != 0) continue;
        ++signs;
        // The vector runs from the sign to the camera, so a sign that turned its back would be at
        // the far end of the angle range and fail.
        const host::Vec3 toCamera = camera->transform().position() - object->transform().position();
        EXPECT_LT(host::angleBetween(object->transform().forward(), toCamera), 0.5f) << object->name();
    }
    // Without a minimum the test would pass on a scene where the loop found no sign at all.
    EXPECT_GE(signs, 2);
}

TEST_P(LevelScene, HealthBarFollowsTheGlobalHealth) {
    host::GameObject* bar = t.world.findByPath("UI/HealthBar/Foreground");
    ASSERT_NE(bar, nullptr);
    auto* image = bar->getComponent<host::Image>();
    ASSERT_NE(image, nullptr);
    // Full, half and empty: at 50 the width is 200 * 50 / 100 = 100, and at 0 the bar has no width
    // while its height stays at 20.
    for (float health : {100.0f, 50.0f, 0.0f}) {
        t.world.globals().setFloat("Health", health);
        // The bar is not told of the change; it picks the value up from the globals as frames run.
        t.frames(3);
        EXPECT_FLOAT_EQ(image->sizeDelta().x, 200.0f * health / 100.0f) << health;
        EXPECT_FLOAT_EQ(image->sizeDelta().y, 20.0f);
    }
}

TEST_P(LevelScene, TabMovesThroughTheFormAndActivatesItsFields) {
    host::GameObject* events = t.world.findByPath("EventSystem");
    ASSERT_NE(events, nullptr);
    auto* system = events->getComponent<host::EventSystem>();
    ASSERT_NE(system, nullptr);
    // The scene itself selects the first field, so the order below starts from a known place
    // without a click.
    ASSERT_NE(system->currentSelectedGameObject(), nullptr);
    EXPECT_EQ(system->currentSelectedGameObject()->name(), "BirthYear");

    // Tab goes from the month to the button and then wraps round to the year.
    const char* expected[] = {"BirthMonth", "Ok", "BirthYear"};
    for (const char* name : expected) {
        t.world.input().pressKey(host::KeyCode::Tab);
        // A key press takes effect in the next frame, so each Tab gets a frame of its own before
        // the selection is read.
        t.frames(1);
        ASSERT_NE(system->currentSelectedGameObject(), nullptr);
        EXPECT_EQ(system->currentSelectedGameObject()->name(), name);
    }
    // The third Tab ended on BirthYear. Return there moves on to BirthMonth and leaves that field
    // focused, ready for typing.
    t.world.input().pressKey(host::KeyCode::Return);
    t.frames(1);
    EXPECT_EQ(system->currentSelectedGameObject()->name(), "BirthMonth");
    EXPECT_TRUE(t.world.findByPath("UI/Form/BirthMonth")->getComponent<host::InputField>()->isFocused());
}

TEST_P(LevelScene, SpotButtonsPlaceThePlayer) {
    struct Spot {
        const char* button;
        host::Vec3 position;
        float yaw;
    };
    // Positions are in world space and the yaw is in degrees. The values belong to the scenes:
    // moving a spot in a scene means changing its row here.
    const Spot spots[] = {{"UI/Seat", {2.972015f, -0.76f, 23.731f}, 0.0f},
                          {"UI/Sleep", {-11.85f, 6.275482f, 19.08318f}, 90.0f},
                          {"UI/Cook", {-11.71318f, -0.7805176f, 14.69918f}, 90.0f}};
    for (const Spot& spot : spots) {
        // No frame is run before the checks, so the button has to place the player within the
        // click itself.
        click(spot.button);
        EXPECT_TRUE(host::approxEqual(player->transform().position(), spot.position)) << spot.button;
        EXPECT_NEAR(player->transform().localEulerAngles().y, spot.yaw, 1e-3f) << spot.button;
    }
}

TEST_P(LevelScene, TheOnFootCameraFollowsThePlayerWhereverItWalksOrIsPut) {
    host::GameObject* camera = t.world.mainCamera();
    ASSERT_NE(camera, nullptr);
    // The offset and the view direction at the start are the reference. After two seconds of
    // walking, about 8 units, the camera must have moved by the same amount to within a
    // thousandth.
    const host::Vec3 behind = camera->transform().position() - player->transform().position();
    const host::Vec3 look = camera->transform().forward();
    const auto expectBehind = [&](const char* after) {
        EXPECT_TRUE(host::approxEqual(camera->transform().position() - player->transform().position(), behind, 1e-3f))
            << after;
        // It follows without turning: the on-foot controls move along the world's axes.
        EXPECT_TRUE(host::approxEqual(camera->transform().forward(), look, 1e-4f)) << after;
        // The player stays in front of the camera, a few metres away.
        const host::Vec3 toPlayer = player->transform().position() - camera->transform().position();
        // The dot product with the view direction is the distance along the camera's line of
        // sight. More than 3 means in front and not too close; a negative value would mean behind.
        EXPECT_GT(glm::dot(toPlayer, look), 3.0f) << after;
    };
    t.world.input().setAxis("Vertical", 1.0f);
    t.runFor(2.0f);
    t.world.input().setAxis("Vertical", 0.0f);
    t.world.input().setAxis("Horizontal", 1.0f);
    t.runFor(0.5f);
    t.world.input().setAxis("Horizontal", 0.0f);
    expectBehind("walking and turning");
    for (const char* spot : {"UI/Seat", "UI/Sleep", "UI/Cook"}) {
        click(spot);
        // The click moves the player at once, but the camera follows in a frame, so one has to
        // pass before they are compared.
        t.frames(1);
        expectBehind(spot);
    }
    expectNoWarnings();
}

TEST_P(LevelScene, AfterRideTheRiderIsPlayedAndSeen) {
    // These references turn false once their object is destroyed, which a raw pointer cannot show.
    // After the ride starts, the fixture's player and animator must not be used any more.
    const host::Ref<host::GameObject> walker(player);
    const host::Ref<host::GameObject> walkerCamera(t.world.mainCamera());
    ASSERT_TRUE(walkerCamera);
    click("UI/Ride");
    t.frames(1);
    EXPECT_FALSE(walker) << "the mount switch removes the player";
    EXPECT_FALSE(walkerCamera) << "and the camera";
    // The rider is found by its tag and the camera is asked for again, because the objects known
    // before the click are gone.
    host::GameObject* rider = t.world.findWithTag("Player");
    host::GameObject* camera = t.world.mainCamera();
    ASSERT_NE(rider, nullptr);
    ASSERT_NE(camera, nullptr);
    EXPECT_FALSE(t.world.findByPath("UI/Ride")->activeInHierarchy()) << "a second Ride would remove the rider";

    // The stick moves the rider, the camera comes along, and the rider stays in view.
    const host::Vec3 start = rider->transform().position();
    const host::Vec3 behind = camera->transform().position() - start;
    t.world.input().setAxis("Vertical", 1.0f);
    t.runFor(1.0f);
    t.world.input().setAxis("Vertical", 0.0f);
    // Measured as a length and not along z, so the result does not depend on which way the rider
    // faces at the start.
    EXPECT_NEAR(glm::length(rider->transform().position() - start), 4.0f, 0.1f);
    EXPECT_TRUE(host::approxEqual(camera->transform().position() - rider->transform().position(), behind, 1e-3f));
    t.world.input().setAxis("Horizontal", 1.0f);
    t.runFor(0.5f);
    t.world.input().setAxis("Horizontal", 0.0f);
    // Half a second at 200 degrees a second again; ending at 100 also needs the rider to have
    // started at a yaw of about 0.
    EXPECT_NEAR(rider->transform().localEulerAngles().y, 100.0f, 1.0f);

    host::render::FrameRenderer renderer(t.world);
    std::string error;
    ASSERT_TRUE(renderer.render(error)) << error;
    const render_test::Picture picture = render_test::Picture::of(renderer);
    // The picture is judged by counting pixels of two colours and not by comparing it with a
    // stored image, so small changes in shading do not matter.
    int riderPixels = 0, groundPixels = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const host::Vec4 c = picture.at(x, y);
            // The ratios between channels pick the hue whatever the brightness, and the floor on
            // red leaves out near-black pixels. (200, 120, 40) counts as rider: 200 > 168 and 120
            // > 60. (60, 120, 50) counts as ground: 120 > 72 and 120 > 60.
            riderPixels += c.r > 40.0f && c.r > 1.4f * c.g && c.g > 1.5f * c.b ? 1 : 0;  // orange
            groundPixels += c.g > 1.2f * c.r && c.g > 1.2f * c.b ? 1 : 0;                // green
        }
    }
    // The rider must be more than a speck, and the ground must fill over a quarter of the picture:
    // in one of 800 by 600, more than 120,000 pixels.
    EXPECT_GT(riderPixels, 2000);
    EXPECT_GT(groundPixels, picture.width * picture.height / 4);
    expectNoWarnings();
}

TEST_P(LevelScene, DebugPanelTogglesThePlayersAnimation) {
    host::GameObject* model = t.world.findByPath("Player/Model");
    ASSERT_NE(model, nullptr);
    auto* animation = model->getComponent<host::AnimationPlayer>();
    ASSERT_NE(animation, nullptr);
    ASSERT_TRUE(animation->enabled());
    // A queued click is given in screen coordinates and handled by the next frame. The point has
    // to lie on the panel's toggle, so a new panel layout means a new point here.
    t.world.gui().queueClick({60.0f, 80.0f});  // "Play Animation"
    t.frames(1);
    EXPECT_FALSE(animation->enabled());
    // The click must reach this panel alone: a button of the demo panel would have left a trigger
    // in the history.
    EXPECT_TRUE(animator->triggerHistory().empty()) << "the demo panel's buttons lie elsewhere";
}

TEST_P(LevelScene, TheBirthDateOfTheFormOrOfTheGlobalsGivesTheAgeGroup) {
    // The date is pinned, since the age, and with it the group, would otherwise change with the
    // day of the run.
    t.world.clock().setDate({2024, 3, 15});
    t.world.globals().setInt("Global_Year", 2014);
    t.world.globals().setInt("Global_Months", 3);
    // The message reaches the calculation without the form, so the globals alone decide. Born in
    // March 2014, the player is 10 in March 2024, which is group 2.
    ASSERT_TRUE(t.world.sendMessage(*t.world.findByPath("AgeCalculation"), "CalcularEdadHoy"));
    EXPECT_EQ(t.world.prefs().getInt("AGEGROUP"), 2);

    // Born in April 2000, the player is still 23 in March 2024, as the birth month has not come
    // round yet. The form passes its values on through the same globals, replacing the ones set
    // above.
    t.world.findByPath("UI/Form/BirthYear")->getComponent<host::InputField>()->setText("2000");
    t.world.findByPath("UI/Form/BirthMonth")->getComponent<host::InputField>()->setText("4");
    click("UI/Form/Ok");
    EXPECT_EQ(t.world.globals().getInt("Global_Year"), 2000);
    EXPECT_EQ(t.world.globals().getInt("Global_Months"), 4);
    EXPECT_EQ(t.world.prefs().getInt("AGEGROUP"), 4);
    expectNoWarnings();
}

TEST_P(LevelScene, TheFormCalculatesNothingUntilTheBirthDateIsCompleteAndValid) {
    t.world.clock().setDate({2024, 3, 15});
    t.world.prefs().setInt("AGEGROUP", 1);  // a child's group from an earlier answer
    auto* year = t.world.findByPath("UI/Form/BirthYear")->getComponent<host::InputField>();
    auto* month = t.world.findByPath("UI/Form/BirthMonth")->getComponent<host::InputField>();
    host::GameObject* messageObject = t.world.findByPath("UI/Form/Message");
    ASSERT_NE(messageObject, nullptr);
    auto* message = messageObject->getComponent<host::Text>();
    ASSERT_NE(message, nullptr);
    // The rows depend on the pinned date: 2024 is the latest year only because the clock says so,
    // and April 2024 is the future only because it is March. With both fields empty the year is
    // asked for first.
    const struct {
        const char* year;
        const char* month;
        const char* says;
    } refused[] = {
        {"", "", "Enter the year you were born."},
        {"", "7", "Enter the year you were born."},
        {"2010", "", "Enter the month you were born, 1 to 12."},
        {"abc", "7", "The birth year must be a whole number, such as 2010."},
        {"2010.5", "7", "The birth year must be a whole number, such as 2010."},
        {"2025", "1", "The birth year cannot be after 2024."},
        {"0", "1", "The birth year cannot be before 1904."},
        {"2010", "0", "The birth month must be a whole number from 1 to 12."},
        {"2010", "13", "The birth month must be a whole number from 1 to 12."},
        {"2010", "x", "The birth month must be a whole number from 1 to 12."},
        {"2024", "4", "The birth date cannot be in the future."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(std::string(c.year) + "/" + c.month);
        // Set back for each row, so a refused form that still wrote its year would show up in the
        // last check.
        t.world.globals().setInt("Global_Year", 0);
        year->setText(c.year);
        month->setText(c.month);
        // A calculation writes a line to the log, as the accepted date below shows, so an
        // unchanged number of lines means that none took place.
        const std::size_t before = t.lines().size();
        click("UI/Form/Ok");
        EXPECT_EQ(message->text(), c.says);
        EXPECT_EQ(t.world.prefs().getInt("AGEGROUP"), 1) << "nothing stored";
        EXPECT_EQ(t.lines().size(), before) << "nothing calculated";
        EXPECT_EQ(t.world.globals().getInt("Global_Year"), 0);
    }
    // The current month is accepted while the following one was refused above, so the limit
    // includes the month of today.
    year->setText("2024");
    month->setText("3");
    click("UI/Form/Ok");
    EXPECT_EQ(message->text(), "");
    EXPECT_EQ(t.world.prefs().getInt("AGEGROUP"), 1) << "born this month: age 0";
    // The stored group was 1 already and proves nothing by itself; the new log line shows that the
    // calculation ran this time.
    EXPECT_EQ(t.lines().back(), "Age group 1");
    expectNoWarnings();
}

/// The screen rectangle of a drawn control.
host::Rect onScreen(const host::DrawCommand& cmd) {
    // Two opposite corners are enough as long as the matrix only moves, scales or mirrors. A
    // mirrored control can have its corners swapped, hence the minimum and the absolute size:
    // corners at x 100 and 40 give x 40 and width 60.
    const host::Vec3 a = host::transformPoint(cmd.matrix, host::Vec3(cmd.rect.x, cmd.rect.y, 0.0f));
    const host::Vec3 b =
        host::transformPoint(cmd.matrix, host::Vec3(cmd.rect.x + cmd.rect.width, cmd.rect.y + cmd.rect.height, 0.0f));
    return host::Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

// Only these kinds take a tap. Labels and boxes are left out, as they may well lie beneath a
// control.
bool interactive(const host::DrawCommand& cmd) {
    return cmd.kind == host::DrawKind::Button || cmd.kind == host::DrawKind::Toggle ||
           cmd.kind == host::DrawKind::TextField;
}

/// No drawn control lies under another or off the screen, and a tap on each reaches it.
void expectEveryControlCanBeTapped(testing_support::TestWorld& t, host::Animator* animator) {
    const std::vector<host::DrawCommand> drawn = t.world.gui().drawList();
    const host::Vec2 screen = t.world.gui().screenSize();
    // Positions in the draw list, not copies, because a control is found again after a redraw by
    // its position. That needs a tap to leave the order of the list unchanged.
    std::vector<std::size_t> controls;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        if (interactive(drawn[i])) controls.push_back(i);
    }
    // With no controls the loops below would check nothing and still pass.
    ASSERT_FALSE(controls.empty());
    for (std::size_t i : controls) {
        const host::Rect r = onScreen(drawn[i]);
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= screen.x && r.y + r.height <= screen.y) << drawn[i].text;
        for (std::size_t j : controls) {
            // Looks at each pair once and never compares a control with itself.
            if (j <= i) continue;
            const host::Rect q = onScreen(drawn[j]);
            // The comparisons are strict, so controls may touch: one that ends at x 100 does not
            // overlap one that starts there.
            const bool overlap =
                r.x < q.x + q.width && q.x < r.x + r.width && r.y < q.y + q.height && q.y < r.y + r.height;
            EXPECT_FALSE(overlap) << "'" << drawn[i].text << "' and '" << drawn[j].text << "' overlap";
        }
    }
    for (std::size_t i : controls) {
        // The state from before the taps is compared with the list drawn after this one.
        const host::DrawCommand before = drawn[i];
        const host::Rect r = onScreen(before);
        const std::size_t triggers = animator != nullptr ? animator->triggerHistory().size() : 0;
        t.world.gui().queueClick({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
        t.frames(1);
        // A tap may change what the panel draws; this stops the test before it reads past the end
        // of a shorter list.
        ASSERT_GT(t.world.gui().drawList().size(), i);
        const host::DrawCommand& after = t.world.gui().drawList()[i];
        // A button has to fire exactly one trigger, so a tap that is lost and one that counts
        // twice both fail. Toggles and text fields have to change their on state instead.
        if (before.kind == host::DrawKind::Button) {
            ASSERT_NE(animator, nullptr);
            EXPECT_EQ(animator->triggerHistory().size(), triggers + 1) << before.text;
        } else {
            EXPECT_NE(after.on, before.on) << before.text;
        }
    }
}

// With no animator given, any button among the drawn controls fails the test, so the panels of
// these scenes may offer only toggles and text fields.
TEST_P(LevelScene, EveryControlOfItsPanelCanBeTapped) { expectEveryControlCanBeTapped(t, nullptr); }

TEST(AnimationDemoScene, EveryButtonOfTheDemoPanelCanBeTappedAndTheWayBackLeadsToTheLevel) {
    testing_support::TestWorld t;
    registerAllComponents(t.world.types());
    t.world.setResources(std::make_unique<host::Resources>(GAME_RESOURCE_DIR, t.world.log()));
    t.world.scenes().setDirectory(GAME_SCENE_DIR);
    ASSERT_TRUE(t.world.loadScene("MainMenuEvo")) << t.world.lastSceneError();
    // Enters the demo through the menu's own button and not by loading it, so the way there is
    // tested too. The animator is looked up only after the change, as it belongs to the new scene.
    t.world.findByPath("UI/Animations")->getComponent<host::Button>()->click();
    t.frames(2);
    ASSERT_EQ(t.world.activeSceneName(), "AnimationDemo");
    auto* animator = t.world.findByPath("Player")->getComponent<host::Animator>();
    expectEveryControlCanBeTapped(t, animator);
    // The history keeps the order of the taps, which is the order of drawing, and shows that each
    // button fired its own trigger.
    EXPECT_EQ(animator->triggerHistory(), (std::vector<std::string>{"movements", "sports", "martialarts"}));

    t.world.findByPath("UI/Back")->getComponent<host::Button>()->click();
    t.frames(1);
    EXPECT_EQ(t.world.activeSceneName(), "MainMenuEvo");
    for (const auto& line : t.log->lines()) EXPECT_NE(line.level, host::LogLevel::Warning) << line.text;
}

TEST_P(LevelScene, EveryObjectHasAPathOfItsOwn) {
    std::vector<std::string> paths;
    for (const host::GameObject* o : t.world.objects()) {
        std::string path = o->name();
        // Walks up to the top and puts each ancestor's name in front, so an object "Ok" inside
        // "Form" inside "UI" becomes UI/Form/Ok.
        for (const host::Transform* p = o->transform().parent(); p != nullptr; p = p->parent())
            path = p->gameObject().name() + "/" + path;
        paths.push_back(std::move(path));
    }
    // Sorting puts equal paths side by side, which is all that adjacent_find can see.
    std::sort(paths.begin(), paths.end());
    const auto twice = std::adjacent_find(paths.begin(), paths.end());
    // The message is evaluated only when the check fails, so the iterator is not dereferenced when
    // it is the end.
    EXPECT_EQ(twice, paths.end()) << *twice << " names two objects: a script cannot tell them apart";
}

/// The shipped scenes from one to another, in-process.
class SceneTour : public ::testing::Test {
protected:
    // Prepares the world but loads nothing: each test names the scene it starts in, since where a
    // player came from is part of what is tested.
    void SetUp() override {
        registerAllComponents(t.world.types());
        t.world.setResources(std::make_unique<host::Resources>(GAME_RESOURCE_DIR, t.world.log()));
        t.world.scenes().setDirectory(GAME_SCENE_DIR);
    }
    void start(const char* scene) {
        ASSERT_TRUE(t.world.loadScene(scene)) << t.world.lastSceneError();
        t.frames(2);
    }
    void click(const std::string& path) {
        host::GameObject* object = t.world.findByPath(path);
        ASSERT_NE(object, nullptr) << path << " in " << t.world.activeSceneName();
        object->getComponent<host::Button>()->click();
        // A button may ask for another scene, so frames are run to let the change happen before
        // the caller looks.
        t.frames(2);
    }
    testing_support::TestWorld t;
};

TEST_F(SceneTour, EveryMenuOffersThePrivacyChoicesAndTheirCloseLeadsBack) {
    struct Case {
        const char* menu;
        const char* button;
    };
    // Both menus run in the same world one after the other, so a way back remembered from the
    // first must not be used for the second.
    for (const Case c : {Case{"Menu", "Policy/PrivacyChoices"}, Case{"MainMenuEvo", "UI/PrivacyChoices"}}) {
        start(c.menu);
        click(c.button);
        ASSERT_EQ(t.world.activeSceneName(), "PrivacyChoices");
        click("GDPRPanel/Close");
        EXPECT_EQ(t.world.activeSceneName(), c.menu) << "Close returns to where the player came from";
        EXPECT_FALSE(t.world.app().quitRequested()) << c.menu;
    }
}

TEST_F(SceneTour, ATouchOnlyPlayerTypesTheBirthDateOnTheOnScreenKeyboard) {
    start("BigHouseEvo");
    auto* year = t.world.findByPath("UI/Form/BirthYear")->getComponent<host::InputField>();
    year->activate();
    ASSERT_NE(t.world.gui().keyboard(), nullptr) << "the field brings up the keyboard";
    // Built from the same screen size as the world's, so its key rectangles match the keyboard
    // that is showing.
    const host::KeyboardLayout layout(static_cast<float>(t.world.screen().width),
                                      static_cast<float>(t.world.screen().height));
    // Finds a key by its label and taps its centre through the pointer, as a finger would. A label
    // that is not in the layout taps nothing, and the text check then fails.
    auto tap = [&](std::string_view label) {
        for (const host::KeyboardKey& k : layout.keys()) {
            if (k.label == label)
                host::pointerTap(t.world, {k.rect.x + k.rect.width / 2, k.rect.y + k.rect.height / 2});
        }
        t.frames(1);
    };
    // The fourth key erases: 198 becomes 19, and then 199 and 1990 follow.
    for (const char* key : {"1", "9", "8", "\u232B", "9", "0"}) tap(key);
    EXPECT_EQ(year->text(), "1990") << "the field shows what the keyboard holds";
    EXPECT_TRUE(year->isFocused());
    tap("Done");
    EXPECT_EQ(year->text(), "1990");
    EXPECT_FALSE(year->isFocused());
    // Passes whether the keyboard has been removed or is merely no longer active.
    EXPECT_EQ(t.world.gui().keyboard() != nullptr && t.world.gui().keyboard()->active(), false);
}

TEST_F(SceneTour, PrivacyChoicesAsTheFirstSceneCloseToTheMenu) {
    start("PrivacyChoices");
    // No earlier scene exists to go back to here, so Close has to fall back on the Menu.
    click("GDPRPanel/Close");
    EXPECT_EQ(t.world.activeSceneName(), "Menu");
}

TEST_F(SceneTour, TheMenusFocusRingMovesWithTheKeysAndReturnPressesItsButton) {
    start("Menu");
    auto* events = host::EventSystem::current(t.world);
    ASSERT_NE(events, nullptr);
    ASSERT_EQ(events->currentSelectedGameObject(), t.world.findByPath("Levels/PlayHouse"));
    const char* keys[] = {"Tab", "Down"};
    for (const char* key : keys) {
        // The optional is dereferenced unchecked, so the names in the list must be ones that
        // keyCodeFromName knows.
        t.world.input().pressKey(*host::keyCodeFromName(key));
        t.frames(1);
    }
    EXPECT_EQ(events->currentSelectedGameObject(), t.world.findByPath("Levels/PlayCastle"));
    t.world.input().pressKey(host::KeyCode::Return);
    t.frames(2);
    // The button stores the chosen level first and then leads to the ad break, not straight to the
    // level.
    EXPECT_EQ(t.world.prefs().getInt("LEVEL"), 3);
    EXPECT_EQ(t.world.activeSceneName(), "AdBreak");
}

// Twelve tests for six scenes make 72 runs. A scene added here must hold the objects the tests
// look up by path, such as the form, the spot buttons and the health bar.
INSTANTIATE_TEST_SUITE_P(Shipped, LevelScene,
                         ::testing::Values("MainMenuEvo", "BigHouseEvo", "BigTownEvo", "BigCastleEvo", "BigIslandEvo",
                                           "BigBeach"));

}  // namespace
