/*
 * Drives three small gameplay components inside a test world and compares the resulting
 * transforms, destroyed objects and log lines with fixed expectations. The shared fixture
 * registers the gameplay component types before each test; handlers are then called directly, by
 * name through the world, or by running frames. Tables of cases cover fixed spots and facing
 * directions, while a trace sink records destroyed objects in order.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <ostream>
#include <string>
#include <vector>

#include "gameplay/GameplayComponents.h"
#include "gameplay/LookAtCam.h"
#include "gameplay/locator.h"
#include "gameplay/switchhorse.h"
#include "tests/support/TestWorld.h"

namespace {

using host::GameObject;
using host::Vec3;
using testing_support::TestWorld;

class PlacementTest : public ::testing::Test {
protected:
    // Fixtures that override SetUp call this one first, so the types are registered before they
    // create objects.
    void SetUp() override { registerGameplayComponents(t.world.types()); }
    TestWorld t;
};

// --- locator ----------------------------------------------------------------------------------

struct SpotCase {
    const char* handler;
    Vec3 position;
    Vec3 euler;
};
// googletest finds this overload through the argument type and prints the handler name instead of
// the raw bytes of the struct.
void PrintTo(const SpotCase& c, std::ostream* os) { *os << c.handler; }

class LocatorTest : public PlacementTest, public ::testing::WithParamInterface<SpotCase> {};

TEST_P(LocatorTest, PlacesTheObjectAtTheSpot) {
    const SpotCase& c = GetParam();
    GameObject& chair = t.world.createObject("Chair");
    // Starts away from the spots with three non-zero angles, so a handler that left one coordinate
    // or angle unset would fail the checks.
    chair.transform().setPosition({100.0f, 5.0f, -3.0f});
    chair.transform().setLocalEulerAngles({10.0f, 200.0f, 30.0f});
    auto& spots = chair.addComponent<locator>();
    // Stops here if the handler could not be run, since the transform checks would then only
    // describe the starting pose.
    ASSERT_TRUE(t.world.invoke(spots, c.handler));
    EXPECT_EQ(chair.transform().position(), c.position);
    // The position has to match exactly, while the angles get a tolerance for rounding in the
    // rotation maths.
    EXPECT_TRUE(host::approxEqual(chair.transform().localEulerAngles(), c.euler, 1e-4f));
}

// The last argument builds the test suffix from the handler name, which works because the names
// are unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Spots, LocatorTest,
                         ::testing::Values(SpotCase{"Piso1Seat1", {2.972015f, -0.76f, 23.731f}, {0, 0, 0}},
                                           SpotCase{"SleepP2", {-11.85f, 6.275482f, 19.08318f}, {0, 90, 0}},
                                           SpotCase{"Cook", {-11.71318f, -0.7805176f, 14.69918f}, {0, 90, 0}}),
                         [](const auto& p) { return std::string(p.param.handler); });

class LocatorUnderParentTest : public PlacementTest {
protected:
    // The house is both moved and turned, so local and world values differ and mixing them up
    // shows. The chair starts at local yaw 45, which is 45 + 90 = 135 in the world.
    void SetUp() override {
        PlacementTest::SetUp();
        GameObject& house = t.world.createObject("House");
        house.transform().setPosition({4.0f, 1.0f, -2.0f});
        house.transform().setLocalEulerAngles({0.0f, 90.0f, 0.0f});
        chair = &t.world.createObject("Chair", &house);
        chair->transform().setLocalPosition({1.0f, 2.0f, 3.0f});
        chair->transform().setLocalEulerAngles({0.0f, 45.0f, 0.0f});
        spots = &chair->addComponent<locator>();
        parentRotation = house.transform().rotation();
    }
    GameObject* chair = nullptr;
    locator* spots = nullptr;
    host::Quat parentRotation;
};

TEST_F(LocatorUnderParentTest, WorldPositionIsTheSpotAndWorldRotationTheParents) {
    // The handler sets a world position but local angles: with local rotation zero, the chair ends
    // up with the house's yaw of 90.
    spots->Piso1Seat1();
    EXPECT_TRUE(host::approxEqual(chair->transform().position(), Vec3(2.972015f, -0.76f, 23.731f), 1e-5f));
    EXPECT_TRUE(host::approxEqual(chair->transform().rotation(), parentRotation, 1e-6f));
    EXPECT_TRUE(host::approxEqual(chair->transform().localEulerAngles(), Vec3(0.0f), 1e-4f));
}

TEST_F(LocatorUnderParentTest, SleepTwiceIsIdempotent) {
    spots->SleepP2();
    const Vec3 position = chair->transform().position();
    const host::Quat rotation = chair->transform().localRotation();
    // The second call must reproduce the same values exactly; a handler that added to the current
    // pose would drift here.
    spots->SleepP2();
    EXPECT_EQ(chair->transform().position(), position);
    EXPECT_EQ(chair->transform().localRotation(), rotation);
    // Local 90 under a parent at 90: facing back in the world.
    EXPECT_TRUE(host::approxEqual(chair->transform().forward(), Vec3(0.0f, 0.0f, -1.0f), 1e-5f));
}

// --- switchhorse ------------------------------------------------------------------------------

class SwitchHorseTest : public PlacementTest {
protected:
    void SetUp() override {
        PlacementTest::SetUp();
        // The defaults passed to value() let events without these fields go by, so the list holds
        // just the names of destroyed objects, in the order they were traced.
        t.world.trace().setSink([this](const nlohmann::json& e) {
            if (e.value("event", "") == "destroyed") destroyed.push_back(e.value("object", ""));
        });
        mount = &t.world.createObject("Horse").addComponent<switchhorse>();
    }
    // Callers depend on creation order when several objects share a tag, because the first active
    // one created is the one expected to be removed.
    GameObject& tagged(const char* name, const char* tag) {
        GameObject& o = t.world.createObject(name);
        o.setTag(tag);
        return o;
    }

    switchhorse* mount = nullptr;
    std::vector<std::string> destroyed;
};

TEST_F(SwitchHorseTest, RemovesOnePlayerThenTheCamera) {
    tagged("Camera", "MainCamera");
    tagged("Rider1", "Player");
    GameObject& second = tagged("Rider2", "Player");
    ASSERT_TRUE(t.world.invoke(*mount, "SwitchOn"));
    EXPECT_EQ(destroyed, (std::vector<std::string>{"Rider1", "Camera"}));
    // Two riders carry the tag, yet one call removes only Rider1, so the lookup now finds Rider2.
    EXPECT_EQ(t.world.findWithTag("Player"), &second);
    EXPECT_EQ(t.world.mainCamera(), nullptr);
    // The component's own references must read as empty once their targets are gone.
    EXPECT_FALSE(mount->Player);
    EXPECT_FALSE(mount->Camera);
    EXPECT_TRUE(t.log->lines().empty());
}

TEST_F(SwitchHorseTest, InactiveTaggedObjectsAreLeftAlone) {
    GameObject& hidden = tagged("Hidden", "Player");
    // Hidden is created before Rider, so only its inactive state makes the lookup pass over it.
    hidden.setActive(false);
    tagged("Rider", "Player");
    tagged("Camera", "MainCamera");
    mount->SwitchOn();
    EXPECT_EQ(destroyed, (std::vector<std::string>{"Rider", "Camera"}));
    EXPECT_TRUE(hidden.isAlive());
}

TEST_F(SwitchHorseTest, CameraUnderThePlayerGoesWithIt) {
    GameObject& rider = tagged("Rider", "Player");
    GameObject& camera = t.world.createObject("Camera", &rider);
    camera.setTag("MainCamera");
    mount->SwitchOn();
    // The camera dies as a child of the rider. The trace names only the root of the destroyed
    // subtree, so Camera does not appear in the list.
    EXPECT_EQ(destroyed, (std::vector<std::string>{"Rider"}));
    EXPECT_FALSE(camera.isAlive());
}

TEST_F(SwitchHorseTest, MissingPlayerWarnsAndStillRemovesTheCamera) {
    tagged("Camera", "MainCamera");
    mount->SwitchOn();
    EXPECT_EQ(destroyed, (std::vector<std::string>{"Camera"}));
    // One line for the missing player. The second call finds neither tag and adds two more, which
    // gives 1 + 2 = 3.
    EXPECT_EQ(t.log->lines().size(), 1u);
    mount->SwitchOn();  // nothing left: a line per tag, no crash
    EXPECT_EQ(t.log->lines().size(), 3u);
}

/// Presses the mount switch from its frame hook once.
class Presser : public host::Component {
public:
    host::Ref<switchhorse> target;
    void update() override {
        // Clearing the reference afterwards makes this a single press, as later updates find it
        // empty. That write touches this component after SwitchOn() may have destroyed its owner,
        // so its storage has to last until the hook returns.
        if (switchhorse* s = target.get()) s->SwitchOn();
        target.reset();
    }
};

TEST_F(SwitchHorseTest, OnThePlayerItselfFromAFrameHook) {
    tagged("Camera", "MainCamera");
    GameObject& rider = tagged("Rider", "Player");
    // The switch and its presser both sit on the rider, so the switch removes its own owner in the
    // middle of an update and must still go on to remove the camera.
    rider.addComponent<Presser>().target = &rider.addComponent<switchhorse>();
    t.frames(3);
    EXPECT_EQ(destroyed, (std::vector<std::string>{"Rider", "Camera"}));
}

// --- LookAtCam --------------------------------------------------------------------------------

struct FacingCase {
    const char* name;
    // Assigned to the component before the frame runs. The resulting up vector can differ from it,
    // as in the last case, where the sign has to tilt.
    Vec3 up;
    Vec3 objectPosition;
    Vec3 cameraPosition;
    Vec3 expectedForward;
    Vec3 expectedUp;
};
void PrintTo(const FacingCase& c, std::ostream* os) { *os << c.name; }

class LookAtCamTest : public PlacementTest, public ::testing::WithParamInterface<FacingCase> {};

TEST_P(LookAtCamTest, FacesTheMainCamera) {
    const FacingCase& c = GetParam();
    GameObject& sign = t.world.createObject("Sign");
    sign.transform().setPosition(c.objectPosition);
    sign.addComponent<LookAtCam>().v = c.up;
    GameObject& camera = t.world.createObject("Camera");
    camera.setTag("MainCamera");
    camera.transform().setPosition(c.cameraPosition);
    t.frames(1);
    EXPECT_TRUE(host::approxEqual(sign.transform().forward(), c.expectedForward, 1e-5f));
    EXPECT_TRUE(host::approxEqual(sign.transform().up(), c.expectedUp, 1e-5f));
}

// The expected forward is the unit vector from the object to the camera. In the second case {7, 2,
// 3} minus {1, 2, 3} is {6, 0, 0}, hence {1, 0, 0}; using the camera position alone would fail. In
// the last case {0, 3, 3} normalises to {0, 0.7071, 0.7071}, and removing that direction from {0,
// 1, 0} leaves {0, 0.5, -0.5}, which normalises to the expected up.
INSTANTIATE_TEST_SUITE_P(
    Facing, LookAtCamTest,
    ::testing::Values(FacingCase{"UpAlongWorldForward", {0, 0, 1}, {0, 0, 0}, {5, 0, 0}, {1, 0, 0}, {0, 0, 1}},
                      FacingCase{
                          "UpAlongWorldForwardAwayFromOrigin", {0, 0, 1}, {1, 2, 3}, {7, 2, 3}, {1, 0, 0}, {0, 0, 1}},
                      FacingCase{"DefaultUpCameraBehind", {0, 1, 0}, {0, 0, 0}, {0, 0, -5}, {0, 0, -1}, {0, 1, 0}},
                      FacingCase{"DefaultUpCameraAboveAhead",
                                 {0, 1, 0},
                                 {0, 0, 0},
                                 {0, 3, 3},
                                 {0, 0.70710678f, 0.70710678f},
                                 {0, 0.70710678f, -0.70710678f}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(PlacementTest, LookAtCamFollowsTheCameraAndWarnsOnceWithoutOne) {
    GameObject& sign = t.world.createObject("Sign");
    sign.addComponent<LookAtCam>();
    EXPECT_EQ(sign.getComponent<LookAtCam>()->v, Vec3(0.0f, 1.0f, 0.0f));
    // Five frames without a camera must leave the rotation alone and log one line in total, not
    // one per frame.
    t.frames(5);
    EXPECT_EQ(sign.transform().rotation(), host::kIdentityQuat);
    EXPECT_EQ(t.log->lines().size(), 1u);

    GameObject& camera = t.world.createObject("Camera");
    camera.setTag("MainCamera");
    camera.transform().setPosition({-4.0f, 0.0f, 0.0f});
    // The camera appears after failed lookups and must still be picked up, so a miss cannot be
    // remembered for good.
    t.frames(1);
    EXPECT_TRUE(host::approxEqual(sign.transform().forward(), Vec3(-1.0f, 0.0f, 0.0f), 1e-5f));
    camera.transform().setPosition({0.0f, 0.0f, 4.0f});
    // Moving the same camera has to turn the sign again, which shows that facing is updated by
    // later frames and not set once.
    t.frames(1);
    EXPECT_TRUE(host::approxEqual(sign.transform().forward(), Vec3(0.0f, 0.0f, 1.0f), 1e-5f));
    EXPECT_EQ(t.log->lines().size(), 1u);
}

}  // namespace
