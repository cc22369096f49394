/*
 * Checks how world and local placement relate in an object's transform, alone and under a parent.
 * Tests build a fresh TestWorld, place one or two objects through their transforms and compare the
 * result with vectors worked out by hand. Computed placements are compared within a tolerance, and
 * exact equality is kept for the local position that must not change.
 */
#include <gtest/gtest.h>

#include "tests/support/TestWorld.h"

namespace {

using host::Vec3;
using testing_support::TestWorld;

TEST(TransformTest, PlacementUnderAParentTurnedByNinetyDegrees) {
    TestWorld t;
    auto& parent = t.world.createObject("parent");
    parent.transform().setPosition({10, 0, 0});
    parent.transform().setLocalEulerAngles({0, 90, 0});
    auto& child = t.world.createObject("child", &parent);
    // setPosition takes world coordinates even under a parent, so the same numbers must read back,
    // neither shifted by the parent's 10 nor turned with it.
    child.transform().setPosition({2.972015f, -0.76f, 23.731f});
    child.transform().setLocalEulerAngles({0, 0, 0});
    EXPECT_TRUE(host::approxEqual(child.transform().position(), Vec3(2.972015f, -0.76f, 23.731f), 1e-4f));
    EXPECT_TRUE(host::approxEqual(child.transform().rotation(), parent.transform().rotation()));
    EXPECT_TRUE(host::approxEqual(child.transform().forward(), Vec3(1, 0, 0)));
}

TEST(TransformTest, RotateAndTranslateUseTheObjectsOwnAxes) {
    TestWorld t;
    auto& o = t.world.createObject("o");
    o.transform().rotate({0, 90, 0});
    EXPECT_TRUE(host::approxEqual(o.transform().forward(), Vec3(1, 0, 0)));
    // Local +z points along world +x after the turn, so two units forward end at (2, 0, 0).
    o.transform().translate({0, 0, 2});
    EXPECT_TRUE(host::approxEqual(o.transform().position(), Vec3(2, 0, 0)));
    EXPECT_TRUE(host::approxEqual(o.transform().localEulerAngles(), Vec3(0, 90, 0), 1e-3f));
}

TEST(TransformTest, TranslatingByZeroUnderAParentChangesNothing) {
    TestWorld t;
    auto& parent = t.world.createObject("parent");
    parent.transform().setPosition({0.1f, 3.7f, -12.3f});
    parent.transform().setLocalEulerAngles({10, 33, 5});
    parent.transform().setLocalScale({1.3f, 0.7f, 2.1f});
    auto& child = t.world.createObject("child", &parent);
    child.transform().setLocalPosition({2.972015f, -0.76f, 23.731f});
    const Vec3 before = child.transform().localPosition();
    for (int i = 0; i < 100; ++i) child.transform().translate({0, 0, 0});
    // The comparison is exact because a round trip through world space, repeated 100 times, could
    // let rounding creep in.
    EXPECT_EQ(child.transform().localPosition(), before);

    child.transform().translate({0, 0, 1});
    // The parent's scale stretches the child's local offset, but the step just taken is one world
    // unit along forward, not 2.1.
    const Vec3 expected = parent.transform().position() +
                          host::rotate(parent.transform().rotation(), before * Vec3(1.3f, 0.7f, 2.1f)) +
                          child.transform().forward();
    EXPECT_TRUE(host::approxEqual(child.transform().position(), expected, 1e-4f));
}

TEST(TransformTest, LookAtItsOwnPositionKeepsTheRotation) {
    TestWorld t;
    auto& o = t.world.createObject("o");
    o.transform().setLocalEulerAngles({0, 30, 0});
    const host::Quat before = o.transform().rotation();
    // The direction to its own position has zero length, so no facing can be derived from it.
    o.transform().lookAt(o.transform().position());
    EXPECT_TRUE(host::approxEqual(o.transform().rotation(), before));
}

TEST(TransformTest, ReparentingKeepsTheWorldPlacement) {
    TestWorld t;
    auto& a = t.world.createObject("a");
    a.transform().setPosition({1, 2, 3});
    a.transform().setLocalEulerAngles({0, 45, 0});
    auto& b = t.world.createObject("b");
    b.transform().setPosition({5, 5, 5});
    b.transform().setParent(&a.transform());
    EXPECT_TRUE(host::approxEqual(b.transform().position(), Vec3(5, 5, 5), 1e-4f));
    // A cycle is refused.
    a.transform().setParent(&b.transform());
    // b is already a child of a, so a stays a root.
    EXPECT_EQ(a.transform().parent(), nullptr);
}

}  // namespace
