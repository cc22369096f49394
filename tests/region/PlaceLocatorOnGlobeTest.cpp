/*
 * Runs a country detector and a globe locator in one world and checks how the locator ends up
 * turned: a located longitude and latitude become the angles (-lat, -lng, 0). Globe builds the
 * detector but leaves adding the locator to each test, which thereby decides whether the country
 * is known before or after the locator starts waiting. Running frames moves the waiting and the
 * easing on.
 */
#include <gtest/gtest.h>

#include "platform/core/Transform.h"
#include "platform/math/Math.h"
#include "platform/prefs/PreferencesStore.h"
#include "region/CountryData.h"
#include "region/CountryDetection.h"
#include "region/PlaceLocatorOnGlobe.h"
#include "tests/region/PanelWorld.h"

namespace {

using host::Vec3;

// count() compares whole lines, so this has to equal the logged text exactly.
constexpr const char* kPlacedLine = "PlaceLocator: Country Detected, Rotating Locator!";

/// A globe at the origin with a locator child, and a detector.
struct Globe {
    panels_test::PanelWorld w;
    CountryDetection* det = nullptr;
    host::GameObject* globe = nullptr;
    host::GameObject* locatorObj = nullptr;
    PlaceLocatorOnGlobe* locator = nullptr;

    Globe() {
        auto& d = w.world.createObject("CountryDetection");
        d.addComponent<CountryData>();
        det = &d.addComponent<CountryDetection>();
        det->saveCountryCode = true;
        globe = &w.world.createObject("Globe");
    }
    /// The locator sits at `localPosition` under the globe with the given starting angles.
    PlaceLocatorOnGlobe& addLocator(Vec3 localPosition, Vec3 euler = Vec3(0), bool smooth = false,
                                    bool follow = false) {
        locatorObj = &w.world.createObject("Locator", globe);
        locatorObj->transform().setLocalPosition(localPosition);
        locatorObj->transform().setLocalEulerAngles(euler);
        locator = &locatorObj->addComponent<PlaceLocatorOnGlobe>();
        locator->countryDetection = det;
        locator->smoothMovement = smooth;
        locator->updateAutomatically = follow;
        return *locator;
    }
    void locate(const std::string& code) { det->startTask(det->Locate(code)); }
};

TEST(PlaceLocatorOnGlobeTest, TurnsTowardGermanyOnceLocated) {
    Globe g;
    g.locate("DE");
    g.addLocator(Vec3(0, 0, -2));
    g.w.frames(1);
    EXPECT_EQ(g.w.count(kPlacedLine), 1);
    // Latitude 51 and longitude 9 give (-51, -9, 0). This field keeps those angles although the
    // look-at then turns the transform itself elsewhere.
    EXPECT_TRUE(host::approxEqual(g.locator->targetEulerAngles, Vec3(-51, -9, 0)));
    EXPECT_EQ(g.locator->savedLng, 9.0f);
    EXPECT_EQ(g.locator->savedLat, 51.0f);
    // After the angles it looks at the globe's centre.
    EXPECT_TRUE(host::approxEqual(g.locatorObj->transform().forward(), Vec3(0, 0, 1)));
}

TEST(PlaceLocatorOnGlobeTest, WaitsFrameByFrameForTheLocate) {
    Globe g;
    g.addLocator(Vec3(0));
    g.w.frames(5);
    EXPECT_EQ(g.w.count(kPlacedLine), 0);
    g.locate("DE");
    g.w.frames(1);
    EXPECT_EQ(g.w.count(kPlacedLine), 1);
    // At the globe's centre the look-at changes nothing, so the angles stay as set.
    EXPECT_TRUE(host::approxEqual(g.locatorObj->transform().localRotation(), host::eulerToQuat(Vec3(-51, -9, 0))));
}

TEST(PlaceLocatorOnGlobeTest, CoordinatesZeroAreNotPlaced) {
    for (bool follow : {false, true}) {
        SCOPED_TRACE(follow);
        Globe g;
        // A stored code gives a located country without coordinates.
        g.w.world.prefs().setString("CountryCode", "DE");
        g.det->startTask(g.det->Locate());
        // startTask runs the task at once up to its first wait, and a stored code needs none, so
        // done is set before any frame has run.
        ASSERT_TRUE(g.det->done);
        ASSERT_EQ(g.det->lat, 0.0f);
        g.addLocator(Vec3(0), Vec3(10, 20, 0), false, follow);
        const host::Quat before = g.locatorObj->transform().localRotation();
        g.w.frames(3);
        // The line marks the end of the wait, not a turn: it is logged although coordinates of
        // zero leave the rotation alone.
        EXPECT_EQ(g.w.count(kPlacedLine), 1);
        EXPECT_TRUE(host::approxEqual(g.locatorObj->transform().localRotation(), before));
        EXPECT_EQ(g.locator->targetEulerAngles, Vec3(0));

        // A later locate with coordinates moves it only when following.
        g.locate("DE");
        g.w.frames(1);
        // One check serves both passes: with follow off the target is still (0, 0, 0), so the
        // comparison has to be false.
        EXPECT_EQ(host::approxEqual(g.locator->targetEulerAngles, Vec3(-51, -9, 0)), follow);
    }
}

struct EasingCase {
    const char* name;
    Vec3 start;
    float lng, lat;  // target (-lat, -lng, 0)
    bool moves;
};

TEST(PlaceLocatorOnGlobeTest, EasingStopsWithinTheSquaredDistanceThreshold) {
    // The target is (-lat, -lng, 0), so the first row aims at (32, 18) from (30, 20): 4 + 4 = 8.
    // The second gives 9 + 1 = 10 and still rests, so the limit itself counts as arrived; the
    // third gives 4 + 6.25 = 10.25 and moves.
    const EasingCase cases[] = {
        {"squared distance 8", Vec3(30, 20, 0), -18.0f, -32.0f, false},
        {"squared distance 10", Vec3(30, 20, 0), -19.0f, -33.0f, false},
        {"squared distance 10.25", Vec3(30, 20, 0), -17.5f, -32.0f, true},
        {"far", Vec3(5, 5, 0), -60.0f, -40.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Globe g;
        g.det->done = true;  // located, coordinates 0: the start task places nothing
        g.addLocator(Vec3(0), c.start, true);
        g.locator->PlaceAt(c.lng, c.lat);
        const Vec3 target(-c.lat, -c.lng, 0);
        // With smooth movement PlaceAt only sets the target; turning is left to the frames that
        // follow.
        EXPECT_TRUE(host::approxEqual(g.locatorObj->transform().localEulerAngles(), c.start, 1e-3f));

        g.w.frames(1);
        const Vec3 now = g.locatorObj->transform().localEulerAngles();
        if (!c.moves) {
            EXPECT_TRUE(host::approxEqual(now, c.start, 1e-3f));
            continue;
        }
        // Each frame covers the fraction t of the way left. With a smoothed delta of 0.02 s, t is
        // 0.04, and the far case goes from (5, 5) toward (40, 60) by 1.4 and 2.2, to (6.4, 7.2).
        const float t = 2.0f * g.w.world.time().smoothDeltaTime();
        const Vec3 expected(c.start.x + (target.x - c.start.x) * t, c.start.y + (target.y - c.start.y) * t, 0);
        EXPECT_TRUE(host::approxEqual(now, expected, 1e-3f));

        // It converges and then rests within the threshold.
        g.w.frames(600);
        // Plain subtraction is enough because starts and targets lie between 5 and 60 degrees,
        // well away from the wrap at 360.
        const Vec3 d = g.locatorObj->transform().localEulerAngles() - target;
        EXPECT_LE(d.x * d.x + d.y * d.y + d.z * d.z, 10.0f);
        const Vec3 rested = g.locatorObj->transform().localEulerAngles();
        g.w.frames(5);
        // Exact equality shows that the easing has stopped; if it merely slowed down, the angles
        // would still creep toward the target.
        EXPECT_EQ(g.locatorObj->transform().localEulerAngles(), rested);
    }
}

}  // namespace
