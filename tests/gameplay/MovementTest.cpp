/*
 * Covers character movement from the input axes to the result. GameController turns and pushes a
 * player's transform; JoystickToEvents turns stick and camera into a speed and a direction;
 * Locomotion writes these to animator parameters with a damping that depends on the animator's
 * state, and LocomotionPlayer does this for its own object in every frame. Most tests set axes,
 * run frames and compare transforms or parameters, while the damping tests call Locomotion
 * directly. Expected numbers rest on 1/60 s frames and, at full axis, on 200 degrees and 4 units
 * per second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "gameplay/GameController.h"
#include "gameplay/JoystickToEvents.h"
#include "gameplay/Locomotion.h"
#include "gameplay/LocomotionPlayer.h"
#include "platform/anim/Animator.h"
#include "tests/support/TestWorld.h"

namespace {

using host::Animator;
using host::GameObject;
using host::Vec3;
using testing_support::TestWorld;

const int kSpeed = Animator::stringToHash("Speed");
const int kAngularSpeed = Animator::stringToHash("AngularSpeed");
const int kDirection = Animator::stringToHash("Direction");

// Gives (0, 0, 1) for 0 degrees and (1, 0, 0) for 90, so a positive yaw turns right.
Vec3 yawForward(float degrees) {
    const float r = glm::radians(degrees);
    return {std::sin(r), 0.0f, std::cos(r)};
}

// --- GameController -------------------------------------------------------------------------

struct TurnCase {
    const char* name;
    float horizontal;
    int frames;
    // In degrees from 0 to 360, as localEulerAngles reports it: a left turn of 100 is written as
    // 260.
    float expectedYaw;
};
void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

class GameControllerTurnTest : public ::testing::TestWithParam<TurnCase> {};

TEST_P(GameControllerTurnTest, TurnsAboutTheOwnVerticalAxis) {
    const TurnCase& c = GetParam();
    TestWorld t;
    GameObject& player = t.world.createObject("Player");
    player.transform().setLocalEulerAngles({0.0f, 0.0f, 0.0f});
    t.world.createObject("Controller").addComponent<GameController>().m_Player = &player;
    t.world.input().setAxis("Horizontal", c.horizontal);
    t.frames(c.frames);
    const Vec3 euler = player.transform().localEulerAngles();
    EXPECT_NEAR(euler.y, c.expectedYaw, 1e-3f);
    // Checks the facing as well, since one rotation can be written as several sets of Euler
    // angles.
    EXPECT_TRUE(host::approxEqual(player.transform().forward(), yawForward(c.expectedYaw), 1e-5f));
    EXPECT_EQ(player.transform().position(), Vec3(0.0f)) << "no vertical axis, no push";
}

// 30 frames are half a second, so full axis gives 0.5 * 200 = 100 degrees. Half axis for a full
// second gives the same, which shows that the turn scales with both axis and time.
INSTANTIATE_TEST_SUITE_P(Turn, GameControllerTurnTest,
                         ::testing::Values(TurnCase{"FullRightHalfSecond", 1.0f, 30, 100.0f},
                                           TurnCase{"FullLeftHalfSecond", -1.0f, 30, 260.0f},
                                           TurnCase{"HalfRightOneSecond", 0.5f, 60, 100.0f}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(GameControllerTurnTest, TurnIsAboutTheOwnAxisOfATiltedPlayer) {
    TestWorld t;
    GameObject& player = t.world.createObject("Player");
    player.transform().setLocalEulerAngles({0.0f, 0.0f, 90.0f});  // rolled: own up is world left
    t.world.createObject("Controller").addComponent<GameController>().m_Player = &player;
    t.world.input().setAxis("Horizontal", 1.0f);
    // 27 / 60 s at 200 degrees per second. A turn about the world's vertical axis would leave the
    // player's up vector changed, while one about its own axis keeps it.
    t.frames(27);  // 90 degrees
    EXPECT_TRUE(host::approxEqual(player.transform().up(), Vec3(-1.0f, 0.0f, 0.0f), 1e-5f));
    EXPECT_TRUE(host::approxEqual(player.transform().forward(), Vec3(0.0f, 1.0f, 0.0f), 1e-4f))
        << "forward turned toward its own right, which points up";
}

struct PushCase {
    const char* name;
    // Puts the controller on the player itself, so that the holder's forward turns together with
    // the player.
    bool onPlayer;
    float playerYaw;
    Vec3 expectedPosition;  // after one second at full "Vertical"
};
void PrintTo(const PushCase& c, std::ostream* os) { *os << c.name; }

class GameControllerPushTest : public ::testing::TestWithParam<PushCase> {};

TEST_P(GameControllerPushTest, PushIsTakenInThePlayersOwnAxes) {
    const PushCase& c = GetParam();
    TestWorld t;
    GameObject& player = t.world.createObject("Player");
    player.transform().setLocalEulerAngles({0.0f, c.playerYaw, 0.0f});
    GameObject& holder = c.onPlayer ? player : t.world.createObject("Controller");
    holder.addComponent<GameController>().m_Player = &player;
    t.world.input().setAxis("Vertical", 1.0f);
    t.frames(60);
    EXPECT_TRUE(host::approxEqual(player.transform().position(), c.expectedPosition, 1e-4f))
        << player.transform().position().x << ", " << player.transform().position().y << ", "
        << player.transform().position().z;
    EXPECT_NEAR(player.transform().localEulerAngles().y, c.playerYaw, 1e-3f) << "no horizontal axis, no turn";
}

// The push is the holder's world forward, applied as a vector in the player's own axes. At yaw 90
// the two holders differ: a separate holder gives (0, 0, 1), the player's own forward, and the
// player ends at x = 4; the player as holder gives (1, 0, 0), its own right, and it ends at z =
// -4. Unrotated, both give the same result.
INSTANTIATE_TEST_SUITE_P(Push, GameControllerPushTest,
                         ::testing::Values(
                             // F is the unrotated holder's forward (0,0,1): the player goes along its own forward.
                             PushCase{"OtherObjectPlayerUnrotated", false, 0.0f, {0.0f, 0.0f, 4.0f}},
                             PushCase{"OtherObjectPlayerTurnedRight", false, 90.0f, {4.0f, 0.0f, 0.0f}},
                             PushCase{"OtherObjectPlayerTurnedBack", false, 180.0f, {0.0f, 0.0f, -4.0f}},
                             // F is the player's forward (1,0,0), taken in its own axes: along its own right.
                             PushCase{"OnPlayerTurnedRight", true, 90.0f, {0.0f, 0.0f, -4.0f}},
                             PushCase{"OnPlayerUnrotated", true, 0.0f, {0.0f, 0.0f, 4.0f}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(GameControllerTest, ForwardIsReadAfterTheTurn) {
    TestWorld t;
    GameObject& player = t.world.createObject("Player");
    player.addComponent<GameController>().m_Player = &player;
    t.world.input().setAxis("Horizontal", 1.0f);
    t.world.input().setAxis("Vertical", 1.0f);
    t.frames(1);
    // Turned by theta first; F is then the new forward, and taken in the turned axes the step
    // points 2 * theta from world forward.
    const float theta = 200.0f / 60.0f;
    // theta is about 3.33 degrees, so the step points 6.67 degrees off world forward and is 4 / 60
    // long. Reading the forward vector before the turn would give just theta, a sideways error of
    // about 0.004, far above the tolerance.
    const Vec3 expected = yawForward(2.0f * theta) * (4.0f / 60.0f);
    EXPECT_TRUE(host::approxEqual(player.transform().position(), expected, 1e-6f));
}

TEST(GameControllerTest, EmptyPlayerWarnsOnceAndMovesNothing) {
    TestWorld t;
    GameObject& holder = t.world.createObject("Controller");
    // m_Player is left unset. Ten frames with both axes at full must give one warning and leave
    // the holder itself in place.
    holder.addComponent<GameController>();
    t.world.input().setAxis("Horizontal", 1.0f);
    t.world.input().setAxis("Vertical", 1.0f);
    t.frames(10);
    EXPECT_EQ(holder.transform().position(), Vec3(0.0f));
    EXPECT_EQ(t.log->lines().size(), 1u);
}

TEST(GameControllerTest, DestroyedPlayerWarnsOnce) {
    TestWorld t;
    GameObject& player = t.world.createObject("Player");
    t.world.createObject("Controller").addComponent<GameController>().m_Player = &player;
    // Lets the controller work with a live player first, so the later frames test a reference that
    // has gone stale, not one that was never set.
    t.frames(2);
    t.world.destroy(player);
    t.frames(10);
    EXPECT_EQ(t.log->lines().size(), 1u);
}

// --- Stick to locomotion parameters -----------------------------------------------------------

struct StickCase {
    const char* name;
    float h;
    float v;
    Vec3 cameraEuler;
    float rootYaw;
    // Length of the stick vector, limited to 1.
    float speed;      // "Speed" = speed * 6
    float direction;  // "Direction" in degrees; "AngularSpeed" = direction / 0.2
};
void PrintTo(const StickCase& c, std::ostream* os) { *os << c.name; }

class StickTest : public ::testing::TestWithParam<StickCase> {
protected:
    void SetUp() override {
        hero = &t.world.createObject("Hero");
        animator = &hero->addComponent<Animator>();
        // Idle is the state in which no parameter is damped, so a single frame shows the full
        // values. Both components are in place before the first frame because LocomotionPlayer
        // takes its animator at start.
        animator->forceState("Locomotion.Idle");  // every write at once
        hero->addComponent<LocomotionPlayer>();
        camera = &t.world.createObject("Camera");
        camera->setTag("MainCamera");
    }
    TestWorld t;
    GameObject* hero = nullptr;
    GameObject* camera = nullptr;
    Animator* animator = nullptr;
};

TEST_P(StickTest, ParametersFollowTheStickSeenFromTheCamera) {
    const StickCase& c = GetParam();
    hero->transform().setLocalEulerAngles({0.0f, c.rootYaw, 0.0f});
    camera->transform().setLocalEulerAngles(c.cameraEuler);
    // Stale values show a skipped write.
    animator->setFloat(kSpeed, 99.0f);
    // The stale value has to be overwritten even when the result is 0, as in the "Rest" row.
    animator->setFloat(kAngularSpeed, 99.0f);
    animator->setFloat(kDirection, 99.0f);
    t.world.input().setAxis("Horizontal", c.h);
    t.world.input().setAxis("Vertical", c.v);
    t.frames(1);
    EXPECT_NEAR(animator->getFloat(kSpeed), c.speed * 6.0f, 1e-4f);
    EXPECT_NEAR(animator->getFloat(kDirection), c.direction, 1e-3f);
    // The tolerance is five times that of "Direction", because dividing by 0.2 enlarges an error
    // by the same factor.
    EXPECT_NEAR(animator->getFloat(kAngularSpeed), c.direction / 0.2f, 5e-3f);
}

// The expected direction is the stick's angle plus the camera's yaw minus the root's yaw, wrapped
// to half a turn. CameraFacingBack: 90 + 180 = 270, which becomes -90. RootFacingRight: 0 - 90 =
// -90. Straight behind stays at +180. In the tiny case the stick's length is 0.00707, so the
// direction is 0 and not 45, while the speed is still written.
INSTANTIATE_TEST_SUITE_P(
    Stick, StickTest,
    ::testing::Values(StickCase{"Rest", 0.0f, 0.0f, {0, 0, 0}, 0.0f, 0.0f, 0.0f},
                      StickCase{"TinyBelowThreshold", 0.005f, 0.005f, {0, 0, 0}, 0.0f, std::sqrt(2.0f) * 0.005f, 0.0f},
                      StickCase{"DiagonalClamped", 1.0f, 1.0f, {0, 0, 0}, 0.0f, 1.0f, 45.0f},
                      StickCase{"Right", 1.0f, 0.0f, {0, 0, 0}, 0.0f, 1.0f, 90.0f},
                      StickCase{"Left", -1.0f, 0.0f, {0, 0, 0}, 0.0f, 1.0f, -90.0f},
                      StickCase{"StraightBehindStaysPositive", 0.0f, -1.0f, {0, 0, 0}, 0.0f, 1.0f, 180.0f},
                      StickCase{"CameraFacingRight", 0.0f, 1.0f, {0, 90, 0}, 0.0f, 1.0f, 90.0f},
                      // The camera looks back: the stick's right is world left.
                      StickCase{"CameraFacingBack", 1.0f, 0.0f, {0, 180, 0}, 0.0f, 1.0f, -90.0f},
                      // The camera's pitch is dropped: forward on the stick stays forward on the ground.
                      StickCase{"CameraTiltedDown", 0.0f, 1.0f, {45, 0, 0}, 0.0f, 1.0f, 0.0f},
                      StickCase{"RootFacingRight", 0.0f, 1.0f, {0, 0, 0}, 90.0f, 1.0f, -90.0f},
                      StickCase{"HalfForward", 0.0f, 0.5f, {0, 0, 0}, 0.0f, 0.5f, 0.0f}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(JoystickToEventsTest, WritesSpeedEvenBelowTheThreshold) {
    TestWorld t;
    GameObject& root = t.world.createObject("Root");
    GameObject& camera = t.world.createObject("Camera");
    t.world.input().setAxis("Horizontal", 0.005f);
    t.world.input().setAxis("Vertical", 0.005f);
    // Neither start value can result from this input, so each check proves that its output was
    // written.
    float speed = -1.0f;
    float direction = 0.7f;
    JoystickToEvents::Do(root.transform(), camera.transform(), speed, direction);
    EXPECT_NEAR(speed, 0.00707107f, 1e-7f);
    EXPECT_EQ(direction, 0.0f);
}

// TEST_F works on this parameterised fixture because neither SetUp nor the test calls GetParam.
TEST_F(StickTest, NoMainCameraSkipsTheFrameSilently) {
    camera->setTag("Untagged");
    animator->setFloat(kSpeed, 3.0f);
    t.world.input().setAxis("Horizontal", 1.0f);
    t.frames(5);
    // The 3 set above survives, so the frames without a camera write nothing, not even a speed.
    EXPECT_EQ(animator->getFloat(kSpeed), 3.0f);
    EXPECT_EQ(animator->getFloat(kDirection), 0.0f);
    // The camera is looked up by tag again after failed attempts, so the next frame already writes
    // 90 degrees.
    camera->setTag("MainCamera");
    t.frames(1);
    EXPECT_NEAR(animator->getFloat(kDirection), 90.0f, 1e-3f);
    EXPECT_TRUE(t.log->lines().empty());
}

TEST_F(StickTest, DestroyedAnimatorMakesEveryFrameANoOp) {
    // Runs the start hook while the animator still exists, so LocomotionPlayer holds a reference
    // that then goes stale.
    t.frames(1);
    t.world.destroy(*animator);
    t.world.input().setAxis("Horizontal", 1.0f);
    t.frames(5);
    EXPECT_TRUE(t.log->lines().empty());
}

TEST(LocomotionPlayerTest, AnimatorAddedAfterStartIsNeverUsed) {
    TestWorld t;
    GameObject& hero = t.world.createObject("Hero");
    hero.addComponent<LocomotionPlayer>();
    t.world.createObject("Camera").setTag("MainCamera");
    // The start hook runs in this frame and finds no animator; the one added below comes too late.
    t.frames(1);
    auto& late = hero.addComponent<Animator>();
    late.forceState("Locomotion.Idle");
    t.world.input().setAxis("Vertical", 1.0f);
    t.frames(5);
    EXPECT_EQ(late.getFloat(kSpeed), 0.0f);
    EXPECT_TRUE(t.log->lines().empty());
}

// --- Damping per state ------------------------------------------------------------------------

constexpr float kAtOnce = 0.0f;
// With a frame of 1/60 s one write closes about 1.7e-8 of the gap to the target, so the value
// practically stands still.
constexpr float kHeld = 1000000.0f;

struct DampingCase {
    const char* name;
    const char* state;
    bool inTransition;
    // Damp times in seconds; 0 means that the target is reached in one write.
    float speedDamp;
    float angularDamp;
    float directionDamp;
};
void PrintTo(const DampingCase& c, std::ostream* os) { *os << c.name; }

class LocomotionDampingTest : public ::testing::TestWithParam<DampingCase> {};

/// The value one damped write from 0 toward `target` gives with the animator's law.
float afterOneWrite(float target, float dampTime, float dt) {
    // The law is target * (1 - exp(-dt / dampTime)). For a target of 6, a damp time of 0.1 and a
    // frame of 1/60 s it gives about 0.92. expm1 keeps the tiny share of kHeld, which 1 - exp(...)
    // would round to 0 in a 32-bit float.
    return dampTime == 0.0f ? target : target * -std::expm1(-dt / dampTime);
}

TEST_P(LocomotionDampingTest, OneWriteFromZero) {
    const DampingCase& c = GetParam();
    TestWorld t;
    auto& animator = t.world.createObject("Hero").addComponent<Animator>();
    t.frames(1);  // frame time 1/60
    const float dt = t.world.time().deltaTime();
    animator.forceState(c.state);
    animator.forceInTransition(c.inTransition);

    Locomotion locomotion(&animator);
    // The second argument is the direction in degrees. The angular speed target is derived from it
    // as 90 / 0.2 = 450, the number used below.
    locomotion.Do(6.0f, 90.0f);

    EXPECT_NEAR(animator.getFloat(kSpeed), afterOneWrite(6.0f, c.speedDamp, dt), 1e-5f);
    EXPECT_NEAR(animator.getFloat(kAngularSpeed), afterOneWrite(450.0f, c.angularDamp, dt), 1e-3f);
    EXPECT_NEAR(animator.getFloat(kDirection), afterOneWrite(90.0f, c.directionDamp, dt), 1e-5f);
}

// Speed goes undamped in Idle, with or without a transition. Angular speed is damped in WalkRun
// and during transitions. Direction is held in the turning states and during transitions. States
// match by full name, so plain "Idle" is handled like an unknown state.
INSTANTIATE_TEST_SUITE_P(
    States, LocomotionDampingTest,
    ::testing::Values(DampingCase{"Idle", "Locomotion.Idle", false, kAtOnce, kAtOnce, kAtOnce},
                      DampingCase{"WalkRun", "Locomotion.WalkRun", false, 0.1f, 0.25f, kAtOnce},
                      DampingCase{"TurnOnSpot", "Locomotion.TurnOnSpot", false, 0.1f, kAtOnce, kHeld},
                      DampingCase{"PlantNTurnLeft", "Locomotion.PlantNTurnLeft", false, 0.1f, kAtOnce, kHeld},
                      DampingCase{"PlantNTurnRight", "Locomotion.PlantNTurnRight", false, 0.1f, kAtOnce, kHeld},
                      DampingCase{"UnknownState", "Locomotion.Jump", false, 0.1f, kAtOnce, kAtOnce},
                      DampingCase{"ShortNameIsNotIdle", "Idle", false, 0.1f, kAtOnce, kAtOnce},
                      DampingCase{"IdleInTransition", "Locomotion.Idle", true, kAtOnce, 0.25f, kHeld},
                      DampingCase{"WalkRunInTransition", "Locomotion.WalkRun", true, 0.1f, 0.25f, kHeld},
                      DampingCase{"UnknownInTransition", "Locomotion.Jump", true, 0.1f, 0.25f, kHeld}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(LocomotionTest, HeldDirectionStaysPracticallyStillForSeconds) {
    TestWorld t;
    auto& animator = t.world.createObject("Hero").addComponent<Animator>();
    animator.forceState("Locomotion.TurnOnSpot");
    animator.setFloat(kDirection, 30.0f);
    Locomotion locomotion(&animator);
    for (int i = 0; i < 600; ++i) {
        t.frames(1);
        // The target lies 210 degrees away. 600 writes close about 1e-5 of that gap, roughly 0.002
        // degrees, which stays inside the 0.01 tolerance.
        locomotion.Do(6.0f, -180.0f);
    }
    EXPECT_NEAR(animator.getFloat(kDirection), 30.0f, 0.01f);
    EXPECT_NEAR(animator.getFloat(kSpeed), 6.0f, 1e-3f) << "speed settles within ten seconds";
}

TEST(LocomotionTest, EmptyAnimatorWritesNothing) {
    Locomotion locomotion(nullptr);
    locomotion.Do(6.0f, 90.0f);
    // With a null animator Do returns without effect, and the damping settings keep their initial
    // values. The 0.2 is the divisor behind the angular speeds expected above.
    EXPECT_EQ(locomotion.m_SpeedDampTime, 0.1f);
    EXPECT_EQ(locomotion.m_AnguarSpeedDampTime, 0.25f);
    EXPECT_EQ(locomotion.m_DirectionResponseTime, 0.2f);
}

}  // namespace
